// Cost of drawing the program's scene without any window: one frame on the
// offscreen context, waited for with glFinish, so the figure is the renderer's
// own work (sending and rasterising) with no present and no toolkit.
//
//   BM_Frame/<what>/<width>/<height>
//     full    the whole scene as the window shows it (reels at 50 slices)
//     floor   the object tree hidden: clear, camera and lights only
//     slices5, slices10   the whole scene with the reels as prisms
//     only_<name>         one child of Objects alone (the others hidden),
//                         to see which object the time goes to
//
//   BM_ScaleToTexture/<scaler>
//     ours    the program's scaler, scene::ScaleImageRGBA
//     glu     gluScaleImage, the same kernels
//             each fitting the distinct pictures of the program's scene to
//             their texture sizes, as the first frame does (time per scene)
//
// Runs on the offscreen context; needs no display.
#include <GL/gl.h>
#include <GL/glu.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/OffscreenScene.h"
#include "scene/definition/Definition.h"
#include "scene/graph/Camera.h"
#include "scene/graph/Material.h"
#include "scene/graph/Texture.h"
#include "scene/image/ImageScale.h"
#include "scene/loader/SceneLoader.h"
#include "scene/objects/Cylinder.h"
#include "scene/view/SceneBuffer.h"
#include "tests/support/OffscreenGL.h"

namespace {


void BM_Frame(benchmark::State& state, std::string what) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  bench::FinishingSurface surface(w, h);
  if (!surface.gl.ok()) {
    state.SkipWithError("no offscreen OpenGL context");
    return;
  }
  auto scene = scene::LoadScene(bench::ProgramSceneNode(), test_support::ProgramPictures());
  scene::TGLSceneBuffer buffer(&surface);
  buffer.Resize(w, h, 1.0);
  scene::LoadViewSettings(bench::ProgramViewNode(), buffer);
  buffer.SetCamera(dynamic_cast<scene::TGLCamera*>(scene->FindObject("GLCamera1")));
  scene::TGLBaseSceneObject* objects = scene->FindObject("Objects");
  // The first frame builds the textures with every object shown.
  buffer.Render();
  if (what == "floor") objects->SetVisible(false);
  if (what == "slices5" || what == "slices10")
    for (int k = 1; k <= 9; ++k)
      if (auto* c = dynamic_cast<scene::TGLCylinder*>(scene->FindObject("GLCylinder" + std::to_string(k))))
        c->SetSlices(what == "slices5" ? 5 : 10);
  if (what.rfind("only_", 0) == 0) {
    const std::string name = what.substr(5);
    for (const auto& child : objects->Children()) child->SetVisible(child->Name() == name);
  }
  scene::TGLBaseSceneObject* text = scene->FindObject("GLSpaceText2");
  buffer.Render();
  for (auto _ : state) {
    // The idle animation turns the text every frame in the program.
    if (text) text->SetTurnAngle(text->TurnAngle() + 1.0f);
    if (!buffer.Render()) {
      state.SkipWithError(("frame failed: " + buffer.LastError()).c_str());
      return;
    }
  }
  state.counters["pixels"] = double(w) * h;
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"w", "h"});
  for (auto [w, h] : std::vector<std::pair<int, int>>{{640, 480}, {1024, 768}, {1280, 1024}, {1920, 1080}})
    b->Args({w, h});
  b->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);
}
void GoalSize(benchmark::internal::Benchmark* b) {
  b->ArgNames({"w", "h"})->Args({1280, 1024})->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);
}

// The pictures the program's first frame scales, each once (hidden objects
// build nothing), with the working and the texture size it scales between
// (rows padded to 4 pixels, sides rounded to powers of two within the
// context's limit).
struct ScaleJob {
  int width, height, texWidth, texHeight;
};
std::vector<ScaleJob> ProgramScaleJobs() {
  auto scene = scene::LoadScene(bench::ProgramSceneNode(), test_support::ProgramPictures());
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  std::map<const void*, ScaleJob> distinct;
  scene->FindObject("Objects")->ForEach([&](scene::TGLBaseSceneObject& object) {
    const scene::TGLMaterial* material = object.Material();
    if (!material || material->Texture.Image().Empty()) return;
    for (const scene::TGLBaseSceneObject* o = &object; o; o = o->Parent())
      if (!o->Visible()) return;
    const scene::PictureData& picture = material->Texture.Image();
    const int width = scene::TGLTexture::PaddedWidth(picture.Width());
    const int height = picture.Height();
    const ScaleJob job{width, height, scene::TGLTexture::TextureSize(width, maxSize),
                       scene::TGLTexture::TextureSize(height, maxSize)};
    if (job.texWidth != width || job.texHeight != height) distinct.emplace(picture.Identity(), job);
  });
  std::vector<ScaleJob> jobs;
  for (const auto& [identity, job] : distinct) jobs.push_back(job);
  return jobs;
}

// Fitting the program's pictures to their texture sizes with our scaler and
// with GLU's, in the same run: the reason the texture code has its own.
void BM_ScaleToTexture(benchmark::State& state, bool ours) {
  test_support::OffscreenGL gl(16, 16);  // gluScaleImage reads the pixel-store state
  if (!gl.ok()) {
    state.SkipWithError("no offscreen OpenGL context");
    return;
  }
  const std::vector<ScaleJob> jobs = ProgramScaleJobs();
  std::vector<std::vector<std::uint8_t>> sources, targets;
  for (const ScaleJob& job : jobs) {
    sources.emplace_back(std::size_t(job.width) * job.height * 4, std::uint8_t{0x80});
    targets.emplace_back(std::size_t(job.texWidth) * job.texHeight * 4);
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  for (auto _ : state) {
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      const ScaleJob& j = jobs[i];
      if (ours)
        scene::ScaleImageRGBA(sources[i].data(), j.width, j.height, targets[i].data(), j.texWidth, j.texHeight);
      else
        gluScaleImage(GL_RGBA, j.width, j.height, GL_UNSIGNED_BYTE, sources[i].data(), j.texWidth, j.texHeight,
                      GL_UNSIGNED_BYTE, targets[i].data());
    }
    benchmark::DoNotOptimize(targets.back().data());
  }
  state.counters["pictures"] = double(jobs.size());
}

BENCHMARK_CAPTURE(BM_Frame, full, std::string("full"))->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Frame, floor, std::string("floor"))->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Frame, slices10, std::string("slices10"))->Apply(GoalSize);
BENCHMARK_CAPTURE(BM_Frame, slices5, std::string("slices5"))->Apply(GoalSize);
#define ONLY(name) BENCHMARK_CAPTURE(BM_Frame, only_##name, std::string("only_" #name))->Apply(GoalSize)
ONLY(GLCylinder1);
ONLY(GLCylinder2);
ONLY(panw);
ONLY(katw);
ONLY(pisw);
ONLY(GLSpaceText2);
ONLY(GLSprite1);
BENCHMARK_CAPTURE(BM_ScaleToTexture, ours, true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScaleToTexture, glu, false)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
