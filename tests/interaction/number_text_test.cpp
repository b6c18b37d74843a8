// The label texts round on the exact binary value with halves away from zero;
// the cases below are the ones where library printing (halves to even, or
// rounding the shortest decimal form) gives a different answer.
#include "interaction/NumberText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

namespace {

using interaction::NumberText;

class NumberTextTest : public ::testing::Test {
 protected:
  // The separator is process-wide: every test leaves the default behind.
  void TearDown() override { NumberText::SetDecimalSeparator(U'.'); }
};

struct TextCase {
  double value;
  const char* text;
};

TEST_F(NumberTextTest, FloatToTextFollowsTheGeneralRule) {
  const TextCase cases[] = {
      {36, "36"},
      {-176, "-176"},
      {0, "0"},
      {-0.0, "0"},
      {0.5, "0.5"},
      // The float nearest 43.998, widened: 15 digits, trailing digits kept.
      {43.99800109863281, "43.9980010986328"},
      {static_cast<double>(0.1f), "0.100000001490116"},
      // Exactly halfway in the 16th digit: away from zero, not to even.
      {-138.1280517578125, "-138.128051757813"},
      {999999999999998.5, "999999999999999"},
      // The half carries into a new decade and so into the scientific form.
      {999999999999999.5, "1E15"},
      // Plain form from 0.0001 (after rounding) up to below 1e15.
      {1e15, "1E15"},
      {999999999999999.0, "999999999999999"},
      {0.0001, "0.0001"},
      {0.00012345, "0.00012345"},
      {0.000099999999999999995, "0.0001"},
      {0.0000999999999999, "9.99999999999E-5"},
      {1.5e-5, "1.5E-5"},
      {-2e-7, "-2E-7"},
      {123456789012345678.0, "1.23456789012346E17"},
      // The extremes of the double range need every one of their digits.
      {DBL_MAX, "1.79769313486232E308"},
      {4.9406564584124654e-324, "4.94065645841247E-324"},
      {DBL_MIN, "2.2250738585072E-308"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(NumberText::FloatToText(c.value), c.text) << c.value;
}

TEST_F(NumberTextTest, FloatToTextNamesNonFiniteValues) {
  EXPECT_EQ(NumberText::FloatToText(INFINITY), "INF");
  EXPECT_EQ(NumberText::FloatToText(-INFINITY), "-INF");
  EXPECT_EQ(NumberText::FloatToText(NAN), "NAN");
}

TEST_F(NumberTextTest, FpsTextHasTwoDecimalsRoundedHalfAwayFromZero) {
  const struct {
    float fps;
    const char* text;
  } cases[] = {
      {59.9f, "59.90 FPS"},
      {1234.567f, "1234.57 FPS"},  // no thousands separator
      {60.125f, "60.13 FPS"},      // an exact tie in float; "%.2f" gives 60.12
      {0.125f, "0.13 FPS"},
      {60.0f, "60.00 FPS"},
      {0.0f, "0.00 FPS"},
      {0.004f, "0.00 FPS"},
      {0.005f, "0.00 FPS"},        // the float lies just below the half
      {0.015625f, "0.02 FPS"},
      {99.995f, "100.00 FPS"},     // 99.9950027: carries into a new digit
      {1e10f, "10000000000.00 FPS"},
      {-1.5f, "-1.50 FPS"},
      {-0.001f, "-0.00 FPS"},      // negative: the sign stays when the digits round to zero
      {-0.0f, "0.00 FPS"},         // zero, whatever its sign bit
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText::FpsText(c.fps), c.text) << c.fps;
}

TEST_F(NumberTextTest, BothTextsUseTheConfiguredSeparator) {
  NumberText::SetDecimalSeparator(U',');
  EXPECT_EQ(NumberText::FloatToText(43.99800109863281), "43,9980010986328");
  EXPECT_EQ(NumberText::FloatToText(1.5e-5), "1,5E-5");
  EXPECT_EQ(NumberText::FloatToText(36), "36");  // nothing follows: no separator
  EXPECT_EQ(NumberText::FpsText(59.9f), "59,90 FPS");

  // A separator outside ASCII comes out as UTF-8 (the Arabic decimal separator).
  NumberText::SetDecimalSeparator(U'\u066B');
  EXPECT_EQ(NumberText::FloatToText(0.5), "0\xD9\xAB" "5");
  EXPECT_EQ(NumberText::FpsText(1.0f), "1\xD9\xAB" "00 FPS");

  // "None set" falls back to a point.
  NumberText::SetDecimalSeparator(0);
  EXPECT_EQ(NumberText::DecimalSeparator(), U'.');
  EXPECT_EQ(NumberText::FloatToText(0.5), "0.5");
}

}  // namespace
