#pragma once
// A view surface on an offscreen OpenGL context, counting what the view asks
// of its window, and the program's own scene seen through it.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "scene/definition/Definition.h"
#include "scene/graph/Camera.h"
#include "scene/graph/LightSource.h"
#include "scene/loader/SceneLoader.h"
#include "scene/view/SceneBuffer.h"
#include "tests/support/OffscreenGL.h"
#include "tests/support/ProgramScene.h"

namespace test_support {

// Fence entry points whose renderer is done exactly when the test says so.
struct ControlledFences {
  static inline bool done = false;
  static inline int created = 0, deleted = 0, polls = 0;
  static void Reset() { done = false, created = deleted = polls = 0; }
  static GLsync FenceSync(GLenum, GLbitfield) { return reinterpret_cast<GLsync>(std::uintptr_t(0x1000) + ++created); }
  static GLenum ClientWaitSync(GLsync, GLbitfield, GLuint64) {
    ++polls;
    return done ? 0x911A /* already signalled */ : 0x911B /* timeout expired */;
  }
  static void DeleteSync(GLsync) { ++deleted; }
};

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
  // Whole frames by default; a frame in two halves with the context's own
  // fences, or with fences the test signals itself.
  enum class Fences { none, context, controlled };
  GLProc ProcAddress(const char* name) const override {
    const std::string n = name;
    switch (fences) {
      case Fences::none: return nullptr;
      case Fences::context: return test_support::OffscreenGL::ProcAddress(name);
      case Fences::controlled:
        if (n == "glFenceSync") return reinterpret_cast<GLProc>(&ControlledFences::FenceSync);
        if (n == "glClientWaitSync") return reinterpret_cast<GLProc>(&ControlledFences::ClientWaitSync);
        if (n == "glDeleteSync") return reinterpret_cast<GLProc>(&ControlledFences::DeleteSync);
        return nullptr;
    }
    return nullptr;
  }
  bool Shown() const override { return shown; }

  test_support::OffscreenGL gl;
  Fences fences = Fences::none;
  bool refuseMakeCurrent = false;
  bool shown = true;  // false: as a window that closes or is not exposed
  bool current = false;
  int blueBits = 8;
  int makeCurrentCalls = 0, doneCurrentCalls = 0, swaps = 0, invalidates = 0;
};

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

}  // namespace test_support
