#pragma once
// An OpenGL context without any display, for tests of the scene: Mesa's
// surfaceless EGL platform with a pbuffer, compatibility profile, so the
// fixed-function pipeline and GLU work as in the program's window.
#include <GL/gl.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace test_support {

class OffscreenGL {
 public:
  // Creates and makes current a context with an RGBA8 + 24-bit depth pbuffer.
  OffscreenGL(int width = 256, int height = 256);
  ~OffscreenGL();
  OffscreenGL(const OffscreenGL&) = delete;
  OffscreenGL& operator=(const OffscreenGL&) = delete;

  bool ok() const { return ok_; }
  int width() const { return width_; }
  int height() const { return height_; }
  void MakeCurrent();
  void SwapBuffers();
  // RGBA bytes of the colour buffer, bottom row first (as glReadPixels gives them).
  std::vector<std::uint8_t> ReadPixels();
  // One pixel (x from the left, y from the bottom).
  void Pixel(int x, int y, std::uint8_t rgba[4]);
  // The context's OpenGL entry point of this name, null when it has none.
  static void (*ProcAddress(const char* name))();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int width_, height_;
  bool ok_ = false;
};

}  // namespace test_support
