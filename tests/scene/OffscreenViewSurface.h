#pragma once
// A view surface on an offscreen OpenGL context, counting what the view asks
// of its window, and the program's own scene loaded from the window definition.
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "assets/Pictures.h"
#include "scene/Camera.h"
#include "scene/LightSource.h"
#include "scene/Definition.h"
#include "scene/SceneBuffer.h"
#include "scene/SceneLoader.h"
#include "tests/support/OffscreenGL.h"

namespace scene_test {

class OffscreenViewSurface : public scene::ViewSurface {
 public:
  OffscreenViewSurface(int w, int h) : gl(w, h) {}

  bool MakeCurrent() override {
    ++makeCurrentCalls;
    if (refuseMakeCurrent) return false;
    gl.MakeCurrent();
    current = true;
    return true;
  }
  // The context stays current so that tests can read OpenGL state after a frame.
  void DoneCurrent() override {
    ++doneCurrentCalls;
    current = false;
  }
  void SwapBuffers() override { ++swaps; }
  int BlueBits() const override { return blueBits; }
  void Invalidate() override { ++invalidates; }

  testing_support::OffscreenGL gl;
  bool refuseMakeCurrent = false;
  bool current = false;
  int blueBits = 8;
  int makeCurrentCalls = 0, doneCurrentCalls = 0, swaps = 0, invalidates = 0;
};

// The program's window definition, read once.
inline const scene::DefNode& ProgramForm() {
  static const scene::DefNode form = [] {
    std::ifstream in(std::string(QUARLEN_SOURCE_DIR) + "/app/Unit1.dfm");
    if (!in) throw std::runtime_error("cannot read app/Unit1.dfm");
    std::stringstream text;
    text << in.rdbuf();
    return scene::ParseDefinition(text.str());
  }();
  return form;
}

inline const scene::DefNode& ProgramFormChild(const char* name) {
  const scene::DefNode* node = ProgramForm().FindChild(name);
  if (!node) throw std::runtime_error(std::string("the window definition has no ") + name);
  return *node;
}

// The GLScene1 node of the program's window definition.
inline const scene::DefNode& ProgramSceneNode() { return ProgramFormChild("GLScene1"); }
// The view, GLSceneViewer1, whose stored settings the window gives its buffer.
inline const scene::DefNode& ProgramViewNode() { return ProgramFormChild("GLSceneViewer1"); }

inline std::unique_ptr<scene::TGLScene> LoadProgramScene() {
  return scene::LoadScene(ProgramSceneNode(), [](const std::string& name) { return assets::PictureRecord(name); });
}

// The program's scene seen through its camera at the design size, the view's
// stored settings applied as the window applies them (before the camera is
// bound), with the surface's counts cleared after the set-up.
class ProgramView : public testing::Test {
 protected:
  ProgramView() : surface(881, 609), scene(LoadProgramScene()), buffer(&surface) {
    camera = dynamic_cast<scene::TGLCamera*>(scene->FindObject("GLCamera1"));
    buffer.Resize(881, 609, 1.0);
    scene::LoadViewSettings(ProgramViewNode(), buffer);
    buffer.SetCamera(camera);
    surface.invalidates = 0;
  }
  scene::TGLBaseSceneObject* Reel(int k) { return scene->FindObject("GLCylinder" + std::to_string(k)); }
  scene::TGLLightSource* Light(int k) {
    return dynamic_cast<scene::TGLLightSource*>(scene->FindObject("GLLightSource" + std::to_string(k)));
  }

  OffscreenViewSurface surface;
  std::unique_ptr<scene::TGLScene> scene;
  scene::TGLSceneBuffer buffer;  // after the scene: it stops listening before the scene goes
  scene::TGLCamera* camera = nullptr;
};

}  // namespace scene_test
