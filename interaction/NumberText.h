#pragma once
// The two number texts shown in the window's labels: reel 1's angle (the
// general float-to-text rule) and the frame rate ("%.2f FPS"). Both round on
// the exact binary value of the number, with exact halves going away from
// zero, and use the decimal separator of the user's regional settings.
#include <string>

namespace interaction {

class NumberText {
 public:
  // At most 15 significant digits, no trailing zeros, "-" for negatives, "0" for
  // zero; plain positional form when the rounded magnitude lies in [0.0001, 1e15),
  // else scientific ("1.5E-5", "1E15"). A float widens to double without change.
  static std::string FloatToText(double value);

  // Exactly two decimals, no thousands separators, then " FPS" ("59.90 FPS").
  static std::string FpsText(float framesPerSecond);

  // The separator is process-wide: the window sets it from the user's locale at
  // start-up and again when the locale changes. 0 means "none set" and gives ".".
  static void SetDecimalSeparator(char32_t separator);
  static char32_t DecimalSeparator();
};

}  // namespace interaction
