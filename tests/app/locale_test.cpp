// The readouts under regional settings whose decimal symbol is a comma. The
// toolkit reads the user's locale from the environment once, when the
// application starts, so this program sets it before anything else runs.
#include <QLocale>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/app/WindowFixture.h"

namespace {

// German number formatting: "," as decimal symbol, "." between thousands.
const bool kGermanLocale = [] {
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  return true;
}();

using test_support::WindowTest;

TEST_F(WindowTest, BothReadoutsUseTheRegionalDecimalSymbol) {
  ASSERT_TRUE(kGermanLocale);
  ASSERT_EQ(QLocale::system().decimalPoint(), ",") << "the toolkit did not take the locale";

  // Reel 1's angle: 36, 40, then 43.998 written with a comma.
  form->Reels[0]->SetTurnAngle(36);
  form->StartSpin();
  for (int tick = 0; tick < 3; ++tick) form->AsyncTimer1Timer();
  EXPECT_EQ(form->Label1->text().toStdString(), "43,9980010986328");

  // The frame rate, 1000 / 7 frames a second, with a comma and no thousands separator.
  FixFrameClock();
  EXPECT_TRUE(QTest::qWaitFor([&] { return form->Label2->text() == "142,86 FPS"; }, 5000))
      << form->Label2->text().toStdString();
}

}  // namespace
