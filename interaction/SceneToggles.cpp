#include "interaction/SceneToggles.h"

#include "scene/graph/LightSource.h"
#include "scene/objects/Cylinder.h"

namespace interaction {

SceneToggles::SceneToggles(const Targets& targets, ButtonCaption light1Button, ButtonCaption light2Button)
    : targets_(targets), light1Button_(std::move(light1Button)), light2Button_(std::move(light2Button)) {}

void SceneToggles::ToggleLight(const std::string& lightName, ButtonCaption& button, scene::TGLLightSource* light) {
  // Only the caption is read, never the light: the caption is the toggle's state.
  const std::string offText = lightName + " OFF";
  const bool switchOff = button.caption && button.caption() == offText;
  if (button.setCaption) button.setCaption(switchOff ? lightName + " ON" : offText);
  if (light) light->SetShining(!switchOff);
}

void SceneToggles::Light1Click() { ToggleLight("Light1", light1Button_, targets_.light1); }

void SceneToggles::Light2Click() { ToggleLight("Light2", light2Button_, targets_.light2); }

void SceneToggles::SetReelSlices(int slices) {
  for (scene::TGLCylinder* reel : targets_.reels)
    if (reel) reel->SetSlices(slices);
}

void SceneToggles::AsyncTimer2Timer() {
  // Pitch plus step in long double, stored as a float: the sphere's 0.1 steps do
  // not add up to whole turns exactly, and nothing expects them to.
  if (targets_.sphere)
    targets_.sphere->SetPitchAngle(static_cast<float>(static_cast<long double>(targets_.sphere->PitchAngle()) + 0.1L));
  if (targets_.spaceText)
    targets_.spaceText->SetPitchAngle(
        static_cast<float>(static_cast<long double>(targets_.spaceText->PitchAngle()) + 0.5L));
}

}  // namespace interaction
