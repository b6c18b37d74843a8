// What the first frame of the program's scene costs, apart from any window:
// a fresh offscreen context and the scene loaded as the window loads it, then
// the first and the second frame, timed, with the growth of the peak resident
// memory over the first frame and the pictures decoded in it.
//
//   first_frame_probe <what>
//     all            every object as the window shows it
//     none           the object tree hidden: clear, camera and lights only
//     only_<name>    one child of Objects alone
// Run each case in a fresh process: the peak memory of a process never falls,
// and the renderer compiles its shaders once per context.
//
// The uploads inside the first frame are timed by a wrapper around
// glTexImage2D (every level of every picture), which waits with glFinish so
// that the renderer's work is counted where it is caused, not in whichever
// frame happens to flush it; a picture is counted at its level 0. Making the
// smaller levels on the CPU counts in the first frame but not in the uploads.
// Fitting the pictures to powers of two is timed apart, by scene_frame_bench
// (BM_ScaleToTexture).
// Prints one JSON line. Needs no display.
#include <GL/gl.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "bench/OffscreenScene.h"
#include "bench/ProcessFigures.h"
#include "scene/definition/Definition.h"
#include "scene/graph/Camera.h"
#include "scene/image/PictureData.h"
#include "scene/loader/SceneLoader.h"
#include "scene/view/SceneBuffer.h"
#include "tests/support/OffscreenGL.h"

namespace {

std::int64_t uploadNs = 0;
int uploads = 0;

}  // namespace

extern "C" {

void glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h, GLint border,
                  GLenum format, GLenum type, const void* pixels) {
  static const auto real = reinterpret_cast<decltype(&::glTexImage2D)>(dlsym(RTLD_NEXT, "glTexImage2D"));
  const std::int64_t t = bench::MonotonicNanoseconds();
  real(target, level, internalFormat, w, h, border, format, type, pixels);
  glFinish();
  uploadNs += bench::MonotonicNanoseconds() - t;
  if (level == 0) ++uploads;
}

}  // extern "C"

namespace {

double Ms(std::int64_t from, std::int64_t to) { return (to - from) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "all";
  const scene::DefNode* node = &bench::ProgramSceneNode();

  const long peakStart = bench::StatusKiB("VmHWM");
  const std::int64_t t0 = bench::MonotonicNanoseconds();
  bench::FinishingSurface surface(1280, 1024);
  if (!surface.gl.ok()) {
    std::fprintf(stderr, "no offscreen OpenGL context\n");
    return 1;
  }
  const std::int64_t t1 = bench::MonotonicNanoseconds();
  const long peakContext = bench::StatusKiB("VmHWM");
  auto scene = scene::LoadScene(*node, test_support::ProgramPictures());
  scene::TGLSceneBuffer buffer(&surface);
  buffer.Resize(1280, 1024, 1.0);
  scene::LoadViewSettings(bench::ProgramViewNode(), buffer);
  buffer.SetCamera(dynamic_cast<scene::TGLCamera*>(scene->FindObject("GLCamera1")));
  scene::TGLBaseSceneObject* objects = scene->FindObject("Objects");
  if (what == "none") objects->SetVisible(false);
  if (what.rfind("only_", 0) == 0)
    for (const auto& child : objects->Children()) child->SetVisible(child->Name() == what.substr(5));
  const std::int64_t t2 = bench::MonotonicNanoseconds();
  const long peakLoaded = bench::StatusKiB("VmHWM");
  const std::uint64_t decodesBefore = scene::PictureData::DecodeCount();

  buffer.Render();
  const std::int64_t t3 = bench::MonotonicNanoseconds();
  const long peakFirst = bench::StatusKiB("VmHWM");
  const std::uint64_t decodes = scene::PictureData::DecodeCount() - decodesBefore;
  buffer.Render();
  const std::int64_t t4 = bench::MonotonicNanoseconds();

  std::printf(
      "{\"bench\":\"first_frame\",\"what\":\"%s\",\"context_ms\":%.2f,\"load_ms\":%.2f,\"first_frame_ms\":%.2f,"
      "\"second_frame_ms\":%.2f,\"decodes\":%llu,\"uploads\":%d,"
      "\"upload_ms\":%.2f,\"peak_context_kib\":%ld,\"peak_load_kib\":%ld,"
      "\"peak_first_frame_kib\":%ld,\"peak_kib\":%ld}\n",
      what.c_str(), Ms(t0, t1), Ms(t1, t2), Ms(t2, t3), Ms(t3, t4), static_cast<unsigned long long>(decodes), uploads, uploadNs / 1e6,
      peakContext - peakStart, peakLoaded - peakContext, peakFirst - peakLoaded, bench::StatusKiB("VmHWM"));
  return 0;
}
