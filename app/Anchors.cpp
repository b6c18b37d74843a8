#include "app/Anchors.h"

namespace app {

long long DivRoundHalfAway(long long n, long long d) {
  const long long twice = 2 * n;
  return twice >= 0 ? (twice + d) / (2 * d) : -((-twice + d) / (2 * d));
}

QRect PlaceAnchored(const QRect& design, unsigned anchors, int W, int H) {
  int left = design.left();
  int top = design.top();
  const int w = design.width();
  const int h = design.height();

  const bool l = anchors & akLeft, r = anchors & akRight;
  const bool t = anchors & akTop, b = anchors & akBottom;
  if (r && !l) {
    left = W - (kDesignClientWidth - design.left());  // keeps the distance to the right edge
  } else if (!l && !r) {
    // Neither side anchored: the horizontal centre moves in proportion.
    const long long c = design.left() + w / 2;
    left = static_cast<int>(DivRoundHalfAway(c * W, kDesignClientWidth)) - w / 2;
  }
  if (b && !t) {
    top = H - (kDesignClientHeight - design.top());  // keeps the distance to the bottom edge
  } else if (!t && !b) {
    // Neither top nor bottom anchored: the vertical centre moves in proportion.
    const long long c = design.top() + h / 2;
    top = static_cast<int>(DivRoundHalfAway(c * H, kDesignClientHeight)) - h / 2;
  }
  return QRect(left, top, w, h);
}

}  // namespace app
