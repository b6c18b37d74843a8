// The light, tessellation and tumble handlers on the program's own scene, loaded
// from the window definition (pictures left out: nothing here is drawn).
#include "interaction/SceneToggles.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "interaction/ReelSpin.h"
#include "scene/core/ErrorReport.h"
#include "scene/definition/Definition.h"
#include "scene/graph/LightSource.h"
#include "scene/graph/Scene.h"
#include "scene/loader/SceneLoader.h"
#include "scene/objects/Cylinder.h"
#include "tests/support/ProgramScene.h"

namespace {

using interaction::SceneToggles;

// Turns the program's scene definition into a scene. The error reporter is swapped for a silent
// one only for the duration of the load, so failures raised later in a test are still reported as
// usual.
std::unique_ptr<scene::TGLScene> LoadProgramScene() {
  const scene::DefNode& node = test_support::ProgramSceneNode();
  // Without pictures the loader reports each one as missing; not of interest here.
  const scene::ErrorReporter previous = scene::SetErrorReporter([](const std::string&) {});
  auto s = scene::LoadScene(node, {});
  // The previous reporter must be put back before returning. Otherwise every later scene load in
  // the test binary would stay silenced.
  scene::SetErrorReporter(previous);
  return s;
}

// The scene plus the window's side of the toggles: two button captions.
struct ProgramScene {
  // A failed load leaves the scene null and every target null. Complete() then returns false, and
  // SetUp stops the test. Objects are looked up by name, and the dynamic_cast also yields null
  // when a name belongs to an object of another type.
  ProgramScene() : scene(LoadProgramScene()) {
    if (!scene) return;
    for (int k = 1; k <= 9; ++k)
      targets.reels[k - 1] = dynamic_cast<scene::TGLCylinder*>(scene->FindObject("GLCylinder" + std::to_string(k)));
    targets.light1 = dynamic_cast<scene::TGLLightSource*>(scene->FindObject("GLLightSource1"));
    targets.light2 = dynamic_cast<scene::TGLLightSource*>(scene->FindObject("GLLightSource2"));
    targets.sphere = scene->FindObject("GLSphere1");
    targets.spaceText = scene->FindObject("GLSpaceText2");
    // The toggles are built last, once all targets are found. The caption accessors hold
    // references to button5 and button7, so a ProgramScene must not be copied or moved after
    // construction.
    toggles = std::make_unique<SceneToggles>(targets, Button(button5), Button(button7));
  }
  // Gives the toggles read and write access to a caption that lives in this struct. Tests change
  // the caption directly and the toggles see the change immediately.
  static interaction::ButtonCaption Button(std::string& caption) {
    return {[&caption] { return caption; }, [&caption](const std::string& c) { caption = c; }};
  }
  bool Complete() const {
    for (auto* r : targets.reels)
      if (!r) return false;
    return targets.light1 && targets.light2 && targets.sphere && targets.spaceText;
  }
  // Converts the cylinder pointers to base-object pointers, the form ReelSpin takes. Null entries
  // stay null.
  std::array<scene::TGLBaseSceneObject*, 9> Reels() const {
    std::array<scene::TGLBaseSceneObject*, 9> r{};
    for (int k = 0; k < 9; ++k) r[k] = targets.reels[k];
    return r;
  }

  std::unique_ptr<scene::TGLScene> scene;
  SceneToggles::Targets targets;
  std::string button5 = "Light1 OFF";
  std::string button7 = "Light2 ON";
  // Declared after the captions, so it is destroyed before the strings its accessors refer to.
  std::unique_ptr<SceneToggles> toggles;
};

class SceneTogglesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(p_.Complete()) << "program scene without its reels, lights or texts"; }
  ProgramScene p_;
};

TEST_F(SceneTogglesTest, LightButtonsSwapCaptionAndLightTogether) {
  EXPECT_TRUE(p_.targets.light1->Shining());
  EXPECT_FALSE(p_.targets.light2->Shining());
  const struct {
    int button;
    const char *caption5, *caption7;
    bool shining1, shining2;
  } presses[] = {
      {5, "Light1 ON", "Light2 ON", false, false},
      {7, "Light1 ON", "Light2 OFF", false, true},
      {5, "Light1 OFF", "Light2 OFF", true, true},
      {7, "Light1 OFF", "Light2 ON", true, false},  // back at the start
  };
  for (const auto& press : presses) {
    // Each press goes through the same toggle as the window button of that number. After each
    // press, both captions and both lights are checked.
    press.button == 5 ? p_.toggles->Light1Click() : p_.toggles->Light2Click();
    EXPECT_EQ(p_.button5, press.caption5);
    EXPECT_EQ(p_.button7, press.caption7);
    EXPECT_EQ(p_.targets.light1->Shining(), press.shining1);
    EXPECT_EQ(p_.targets.light2->Shining(), press.shining2);
  }
}

TEST_F(SceneTogglesTest, CaptionDecidesNotTheLight) {
  // Captions out of step with the lights: the caption still rules, and any text
  // other than the exact OFF text switches the light on.
  p_.button5 = "light1 off";
  // The comparison is exact and case-sensitive. "light1 off" does not match, so the handler
  // switches the light on and writes the canonical OFF caption.
  p_.toggles->Light1Click();
  EXPECT_EQ(p_.button5, "Light1 OFF");
  EXPECT_TRUE(p_.targets.light1->Shining());

  p_.button7 = "Light2 OFF";  // light 2 is off already
  p_.toggles->Light2Click();
  EXPECT_EQ(p_.button7, "Light2 ON");
  EXPECT_FALSE(p_.targets.light2->Shining());
}

TEST_F(SceneTogglesTest, CaptionIsWrittenBeforeTheLightChanges) {
  std::vector<std::string> captionAtChange;
  // The listener fires on each scene change and records caption 5 at that moment. Seeing "Light1
  // ON" there proves the caption was written before the light switched off.
  p_.scene->AddChangeListener([&] { captionAtChange.push_back(p_.button5); });
  p_.toggles->Light1Click();
  EXPECT_EQ(captionAtChange, std::vector<std::string>{"Light1 ON"});
}

TEST_F(SceneTogglesTest, TessellationButtonsSetEveryReel) {
  std::array<int, 9> stacks{};
  for (int k = 0; k < 9; ++k) stacks[k] = p_.targets.reels[k]->Stacks();
  int changes = 0;
  p_.scene->AddChangeListener([&] { ++changes; });
  // Asking for the slice count the reels already have must not notify the scene.
  p_.toggles->CylindersClick();  // the reels already have 50
  EXPECT_EQ(changes, 0);

  const struct {
    void (SceneToggles::*click)();
    int slices;
  } steps[] = {{&SceneToggles::Polygons10Click, 10},
               {&SceneToggles::Polygons5Click, 5},
               {&SceneToggles::CylindersClick, 50}};
  // Each step sets all nine reels to its slice count, and the stacks stay at their loaded values.
  for (const auto& step : steps) {
    (p_.toggles.get()->*step.click)();
    for (int k = 0; k < 9; ++k) {
      EXPECT_EQ(p_.targets.reels[k]->Slices(), step.slices) << k + 1;
      EXPECT_EQ(p_.targets.reels[k]->Stacks(), stacks[k]) << k + 1;
    }
  }
}

// Two identical scenes run the same spin, one with slice changes mid-spin. The final angles must
// match bit for bit.
TEST_F(SceneTogglesTest, TessellationDuringASpinLeavesTheSpinAlone) {
  ProgramScene quiet;
  ASSERT_TRUE(quiet.Complete());
  auto runSpin = [](ProgramScene& ps, bool toggleSlices) {
    bool timerOn = false;
    interaction::SpinWindow w;
    w.setSpinTimerEnabled = [&](bool on) { timerOn = on; };
    interaction::ReelSpin spin(ps.Reels(), w);
    spin.StartSpin();
    for (int tick = 1; timerOn && tick < 10000; ++tick) {
      // Ticks 1000 and 3000 set 10 slices, and ticks 2000 and 4000 set 5, so the change alternates
      // each thousand ticks.
      if (toggleSlices && tick % 1000 == 0) {
        if (tick % 2000 == 0)
          ps.toggles->Polygons5Click();
        else
          ps.toggles->Polygons10Click();
      }
      spin.AsyncTimer1Timer();
    }
  };
  for (auto* r : p_.targets.reels) r->SetTurnAngle(108);
  for (auto* r : quiet.targets.reels) r->SetTurnAngle(108);
  runSpin(p_, true);
  runSpin(quiet, false);
  for (int k = 0; k < 9; ++k)
    EXPECT_EQ(p_.targets.reels[k]->TurnAngle(), quiet.targets.reels[k]->TurnAngle()) << "reel " << k + 1;
}

// Each tumble tick adds 0.1 to the sphere's pitch and 0.5 to the text's pitch. At 720 and 3600
// ticks, both reach a full 360 and wrap back.
TEST_F(SceneTogglesTest, IdleTumbleTurnsSphereAndText) {
  EXPECT_EQ(p_.targets.sphere->PitchAngle(), 0.0f);
  EXPECT_EQ(p_.targets.spaceText->PitchAngle(), 20.0f);
  p_.toggles->AsyncTimer2Timer();
  // The long double 0.1 is rounded once to float, the value a float pitch holds after one step
  // from zero.
  EXPECT_EQ(p_.targets.sphere->PitchAngle(), static_cast<float>(0.1L));
  EXPECT_EQ(p_.targets.spaceText->PitchAngle(), 20.5f);

  // The text's half degrees are exact in float: after 720 ticks it is back at 20.
  for (int tick = 2; tick <= 720; ++tick) p_.toggles->AsyncTimer2Timer();
  EXPECT_EQ(p_.targets.spaceText->PitchAngle(), 20.0f);
  // The sphere's tenths are not, so it only comes near its start after 3600.
  for (int tick = 721; tick <= 3600; ++tick) p_.toggles->AsyncTimer2Timer();
  EXPECT_LT(std::fabs(p_.targets.sphere->PitchAngle()), 0.01f);
}

}  // namespace
