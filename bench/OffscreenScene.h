#pragma once
// What the benchmarks without a window share: the program's scene as stored in
// its window definition, and a view surface on an offscreen context.
#include <GL/gl.h>

#include <string>

#include "scene/definition/Definition.h"
#include "scene/view/SceneBuffer.h"
#include "tests/support/OffscreenGL.h"
#include "tests/support/ProgramScene.h"

namespace bench {

using test_support::ProgramComponent;
using test_support::ProgramSceneNode;
using test_support::ProgramViewNode;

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
  test_support::OffscreenGL gl;
};

}  // namespace bench
