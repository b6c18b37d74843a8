#pragma once
// The small scene switches around the spin: the two light buttons, which decide
// by their own caption text; the three tessellation buttons; and the idle tumble
// that the second async timer runs for the life of the window.
#include <array>
#include <functional>
#include <string>

namespace scene {
class TGLBaseSceneObject;
class TGLCylinder;
class TGLLightSource;
}  // namespace scene

namespace interaction {

// A push button's caption, read and written by the window.
struct ButtonCaption {
  std::function<std::string()> caption;
  std::function<void(const std::string&)> setCaption;
};

class SceneToggles {
 public:
  struct Targets {
    std::array<scene::TGLCylinder*, 9> reels{};  // reel 1 first
    scene::TGLLightSource* light1 = nullptr;
    scene::TGLLightSource* light2 = nullptr;
    scene::TGLBaseSceneObject* sphere = nullptr;      // GLSphere1, hidden
    scene::TGLBaseSceneObject* spaceText = nullptr;   // GLSpaceText2, the address line
  };

  SceneToggles(const Targets& targets, ButtonCaption light1Button, ButtonCaption light2Button);

  // Button5 / Button7: the caption names what the press does; the light follows it.
  void Light1Click();
  void Light2Click();

  // Button9 "polygons-10", Button10 "polygons-5", Button11 "cylinders".
  void Polygons10Click() { SetReelSlices(10); }
  void Polygons5Click() { SetReelSlices(5); }
  void CylindersClick() { SetReelSlices(50); }
  // Reels 1 to 9 in order; a reel that already has the value ignores it.
  void SetReelSlices(int slices);

  // One tick of AsyncTimer2: the hidden sphere pitches by 0.1 degree, the text by 0.5.
  void AsyncTimer2Timer();

 private:
  static void ToggleLight(const std::string& lightName, ButtonCaption& button, scene::TGLLightSource* light);

  Targets targets_;
  ButtonCaption light1Button_;
  ButtonCaption light2Button_;
};

}  // namespace interaction
