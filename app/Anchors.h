#pragma once
// Where a control goes when the client area changes size: the anchoring
// rules of the window, against the design client size 978 x 614.
#include <QRect>

namespace app {

enum Anchor : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

constexpr int kDesignClientWidth = 978;
constexpr int kDesignClientHeight = 614;

// design: the control's rectangle at design size; anchors: a set of Anchor bits.
QRect PlaceAnchored(const QRect& design, unsigned anchors, int clientWidth, int clientHeight);

// n / d rounded to the nearest integer, exact halves away from zero (d > 0).
long long DivRoundHalfAway(long long n, long long d);

}  // namespace app
