/*
 * Backs OffscreenGL with a headless EGL display on Mesa's surfaceless platform. The constructor
 * goes through display, config, pbuffer and context in that order and stops at the first failure,
 * leaving ok() false, while the destructor releases whatever was made. The pixel readers act on
 * whichever context is current.
 */
#include "tests/support/OffscreenGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace test_support {

// Holds the EGL handles; each keeps its EGL_NO_* value until it is made, which is how the
// destructor knows what to release.
struct OffscreenGL::Impl {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLSurface surface = EGL_NO_SURFACE;
  EGLContext context = EGL_NO_CONTEXT;
};

OffscreenGL::OffscreenGL(int width, int height) : impl_(new Impl), width_(width), height_(height) {
  // The extension entry point is looked up at run time; without it no surfaceless display can be
  // had and the object stays unusable.
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) return;
  impl_->display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (impl_->display == EGL_NO_DISPLAY || !eglInitialize(impl_->display, nullptr, nullptr)) return;
  if (!eglBindAPI(EGL_OPENGL_API)) return;
  const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RED_SIZE,        8,
                                  EGL_GREEN_SIZE,   8,                EGL_BLUE_SIZE,       8,
                                  EGL_ALPHA_SIZE,   8,                EGL_DEPTH_SIZE,      24,
                                  EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config;
  EGLint count = 0;
  // One matching config is enough; a count below one means none fits the RGBA8 and 24-bit depth
  // request.
  if (!eglChooseConfig(impl_->display, configAttribs, &config, 1, &count) || count < 1) return;
  const EGLint pbufferAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
  impl_->surface = eglCreatePbufferSurface(impl_->display, config, pbufferAttribs);
  if (impl_->surface == EGL_NO_SURFACE) return;
  impl_->context = eglCreateContext(impl_->display, config, EGL_NO_CONTEXT, nullptr);
  if (impl_->context == EGL_NO_CONTEXT) return;
  ok_ = eglMakeCurrent(impl_->display, impl_->surface, impl_->surface, impl_->context);
  if (ok_) glViewport(0, 0, width, height);
}

// Unbinds the context before destroying it and the surface.
OffscreenGL::~OffscreenGL() {
  if (impl_->display == EGL_NO_DISPLAY) return;
  eglMakeCurrent(impl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (impl_->context != EGL_NO_CONTEXT) eglDestroyContext(impl_->display, impl_->context);
  if (impl_->surface != EGL_NO_SURFACE) eglDestroySurface(impl_->display, impl_->surface);
  eglTerminate(impl_->display);
}

void OffscreenGL::MakeCurrent() { eglMakeCurrent(impl_->display, impl_->surface, impl_->surface, impl_->context); }

void OffscreenGL::SwapBuffers() { eglSwapBuffers(impl_->display, impl_->surface); }

std::vector<std::uint8_t> OffscreenGL::ReadPixels() {
  // Cast before multiplying so the byte count is worked out in size_t, at four bytes per pixel; a
  // 256 by 256 buffer gives 262144 bytes.
  std::vector<std::uint8_t> px(static_cast<size_t>(width_) * height_ * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  return px;
}

void OffscreenGL::Pixel(int x, int y, std::uint8_t rgba[4]) {
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void (*OffscreenGL::ProcAddress(const char* name))() { return eglGetProcAddress(name); }

}  // namespace test_support
