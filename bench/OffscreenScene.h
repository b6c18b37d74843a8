#pragma once
// What the benchmarks without a window share: the program's scene as stored in
// its window definition, and a view surface on an offscreen context.
#include <GL/gl.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "scene/Definition.h"
#include "scene/SceneBuffer.h"
#include "tests/support/OffscreenGL.h"

namespace bench {

// A component of app/Unit1.dfm, read once.
inline const scene::DefNode& ProgramComponent(const char* name) {
  static const scene::DefNode form = [] {
    std::ifstream in(QUARLEN_SOURCE_DIR "/app/Unit1.dfm");
    if (!in) throw std::runtime_error("cannot read app/Unit1.dfm");
    std::stringstream text;
    text << in.rdbuf();
    return scene::ParseDefinition(text.str());
  }();
  const scene::DefNode* node = form.FindChild(name);
  if (!node) throw std::runtime_error(std::string("no ") + name + " in the window definition");
  return *node;
}

// The scene, GLScene1.
inline const scene::DefNode& ProgramSceneNode() { return ProgramComponent("GLScene1"); }
// The view, GLSceneViewer1: its stored settings go to a buffer with
// scene::LoadViewSettings before the camera is bound, as the window does.
inline const scene::DefNode& ProgramViewNode() { return ProgramComponent("GLSceneViewer1"); }

// The pbuffer shows nothing; finishing the frame stands for the swap.
class FinishingSurface : public scene::ViewSurface {
 public:
  FinishingSurface(int w, int h) : gl(w, h) {}
  bool MakeCurrent() override {
    gl.MakeCurrent();
    return true;
  }
  void DoneCurrent() override {}
  void SwapBuffers() override { glFinish(); }
  int BlueBits() const override { return 8; }
  void Invalidate() override {}
  testing_support::OffscreenGL gl;
};

}  // namespace bench
