// OpenGL state calls of one frame of the program's scene, counted by a thin
// layer that stands between the program (and GLU) and OpenGL, and the calls
// among them that would have left OpenGL's state unchanged.
//
// Whether a call repeats OpenGL's state is judged in one place, the render-
// state record's verifying mode (RenderState::SetVerifying): it asks OpenGL
// before each call it lets through, and a steady frame must make none. The
// layer here only counts, per kind of call, so that calls which bypass the
// record show up as the difference between what OpenGL received and what the
// record sent (the lights' parameters, given afresh each frame under the
// moving camera, are the ones meant to).
//
// Runs on the offscreen context; needs no display. Counters per frame.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/OffscreenScene.h"
#include "scene/gl/RenderState.h"
#include "scene/definition/Definition.h"
#include "scene/graph/Camera.h"
#include "scene/graph/LightSource.h"
#include "scene/loader/SceneLoader.h"
#include "scene/objects/Cylinder.h"
#include "scene/view/SceneBuffer.h"
#include "tests/support/OffscreenGL.h"

namespace {

enum Category { kEnable, kBind, kMaterial, kTexEnv, kOther, kCategories };
const char* const kCategoryNames[kCategories] = {"enable", "bind", "material", "texenv", "other_state"};

struct Record {
  std::array<long, kCategories> calls{};
  long compiled = 0;    // state calls recorded into a display list, not run
  long insideBegin = 0; // state calls between glBegin and glEnd
  bool listCompiling = false;
  bool insideBeginEnd = false;
  void ResetCounts() {
    calls.fill(0);
    compiled = insideBegin = 0;
  }
  long Total() const {
    long n = 0;
    for (long c : calls) n += c;
    return n;
  }
};
Record record;

template <typename Fn>
Fn Real(const char* name) {
  void* p = dlsym(RTLD_NEXT, name);
  if (!p) {
    std::fprintf(stderr, "no OpenGL entry point %s\n", name);
    std::abort();
  }
  return reinterpret_cast<Fn>(p);
}
#define REAL(name) static const auto real = Real<decltype(&::name)>(#name)

// Counts a call that reaches OpenGL now (one compiled into a display list is
// only stored, and counted apart).
void Count(Category c) {
  if (record.listCompiling) {
    ++record.compiled;
    return;
  }
  ++record.calls[c];
  if (record.insideBeginEnd) ++record.insideBegin;
}

}  // namespace

// ---- the counting layer: these replace OpenGL's entry points in this program ----
extern "C" {

void glNewList(GLuint list, GLenum mode) {
  REAL(glNewList);
  record.listCompiling = mode == GL_COMPILE;
  real(list, mode);
}
void glEndList() {
  REAL(glEndList);
  record.listCompiling = false;
  real();
}
void glBegin(GLenum mode) {
  REAL(glBegin);
  if (!record.listCompiling) record.insideBeginEnd = true;
  real(mode);
}
void glEnd() {
  REAL(glEnd);
  if (!record.listCompiling) record.insideBeginEnd = false;
  real();
}

// COUNTED(category, name, (parameters), (arguments))
#define COUNTED(category, name, params, args) \
  void name params {                          \
    REAL(name);                               \
    Count(category);                          \
    real args;                                \
  }

COUNTED(kEnable, glEnable, (GLenum cap), (cap))
COUNTED(kEnable, glDisable, (GLenum cap), (cap))
COUNTED(kBind, glBindTexture, (GLenum target, GLuint name), (target, name))
COUNTED(kMaterial, glMaterialfv, (GLenum face, GLenum pname, const GLfloat* v), (face, pname, v))
COUNTED(kMaterial, glMaterialf, (GLenum face, GLenum pname, GLfloat v), (face, pname, v))
COUNTED(kMaterial, glMateriali, (GLenum face, GLenum pname, GLint v), (face, pname, v))
COUNTED(kMaterial, glMaterialiv, (GLenum face, GLenum pname, const GLint* v), (face, pname, v))
COUNTED(kTexEnv, glTexEnvfv, (GLenum target, GLenum pname, const GLfloat* v), (target, pname, v))
COUNTED(kTexEnv, glTexEnvf, (GLenum target, GLenum pname, GLfloat v), (target, pname, v))
COUNTED(kTexEnv, glTexEnvi, (GLenum target, GLenum pname, GLint v), (target, pname, v))
COUNTED(kTexEnv, glTexEnviv, (GLenum target, GLenum pname, const GLint* v), (target, pname, v))
COUNTED(kOther, glPolygonMode, (GLenum face, GLenum mode), (face, mode))
COUNTED(kOther, glBlendFunc, (GLenum src, GLenum dst), (src, dst))
COUNTED(kOther, glAlphaFunc, (GLenum func, GLclampf ref), (func, ref))
COUNTED(kOther, glDepthMask, (GLboolean flag), (flag))
COUNTED(kOther, glDepthFunc, (GLenum func), (func))
COUNTED(kOther, glShadeModel, (GLenum mode), (mode))
COUNTED(kOther, glHint, (GLenum target, GLenum mode), (target, mode))
COUNTED(kOther, glLightModelfv, (GLenum pname, const GLfloat* v), (pname, v))
COUNTED(kOther, glLightModeli, (GLenum pname, GLint v), (pname, v))
COUNTED(kOther, glLineWidth, (GLfloat w), (w))
COUNTED(kOther, glLineStipple, (GLint factor, GLushort pattern), (factor, pattern))
COUNTED(kOther, glLightfv, (GLenum light, GLenum pname, const GLfloat* v), (light, pname, v))
COUNTED(kOther, glLightf, (GLenum light, GLenum pname, GLfloat v), (light, pname, v))

}  // extern "C"

namespace {


// The program's scene through its camera, as the window shows it.
struct ProgramFrame {
  bench::FinishingSurface surface;
  std::unique_ptr<scene::TGLScene> scene;
  scene::TGLSceneBuffer buffer;
  ProgramFrame(int w, int h)
      : surface(w, h),
        scene(scene::LoadScene(bench::ProgramSceneNode(), test_support::ProgramPictures())),
        buffer(&surface) {
    buffer.Resize(w, h, 1.0);
    scene::LoadViewSettings(bench::ProgramViewNode(), buffer);
    buffer.SetCamera(dynamic_cast<scene::TGLCamera*>(scene->FindObject("GLCamera1")));
  }
  scene::TGLBaseSceneObject* Find(const std::string& name) { return scene->FindObject(name); }
};

// What changes between the measured frames.
enum Variant { kSteady, kSpinTick, kLight2On, kSlices5, kSlices10 };

void Prepare(ProgramFrame& f, Variant v) {
  if (v == kLight2On) {
    if (auto* l = dynamic_cast<scene::TGLLightSource*>(f.Find("GLLightSource2"))) l->SetShining(true);
  }
  if (v == kSlices5 || v == kSlices10)
    for (int k = 1; k <= 9; ++k)
      if (auto* c = dynamic_cast<scene::TGLCylinder*>(f.Find("GLCylinder" + std::to_string(k))))
        c->SetSlices(v == kSlices5 ? 5 : 10);
}

void Change(ProgramFrame& f, Variant v, int frame) {
  // The idle animation turns the text every frame in the program.
  if (auto* text = f.Find("GLSpaceText2")) text->SetTurnAngle(text->TurnAngle() + 1.0f);
  if (v == kSpinTick)
    for (int k = 1; k <= 9; ++k)
      if (auto* c = f.Find("GLCylinder" + std::to_string(k))) c->SetTurnAngle(c->TurnAngle() + 1.5f * k + frame);
}

void BM_FrameCalls(benchmark::State& state, Variant variant) {
  ProgramFrame f(1280, 1024);
  if (!f.surface.gl.ok()) {
    state.SkipWithError("no offscreen OpenGL context");
    return;
  }
  Prepare(f, variant);
  // The first frames build the textures, lists and glyphs.
  for (int i = 0; i < 3; ++i) {
    Change(f, variant, i);
    f.buffer.Render();
  }
  scene::RenderState& rs = f.buffer.State();
  rs.SetVerifying(true);
  const std::uint64_t redundantBefore = rs.RedundantCallCount();
  const std::uint64_t recordCallsBefore = rs.CallCount();
  record.ResetCounts();
  long frames = 0;
  for (auto _ : state) {
    Change(f, variant, int(frames));
    if (!f.buffer.Render()) {
      state.SkipWithError(("frame failed: " + f.buffer.LastError()).c_str());
      return;
    }
    ++frames;
  }
  const double n = frames ? double(frames) : 1.0;
  for (int c = 0; c < kCategories; ++c)
    state.counters[std::string(kCategoryNames[c]) + "_calls"] = record.calls[c] / n;
  const double recordCalls = double(rs.CallCount() - recordCallsBefore);
  state.counters["record_calls"] = recordCalls / n;
  state.counters["outside_record_calls"] = (double(record.Total()) - recordCalls) / n;
  state.counters["compiled_into_lists"] = record.compiled / n;
  state.counters["inside_begin_end_calls"] = record.insideBegin / n;
  // The one judge of repeats: the record asks OpenGL before each call it lets through.
  state.counters["record_redundant"] = (rs.RedundantCallCount() - redundantBefore) / n;
  state.counters["record_errors"] = static_cast<double>(rs.Verify().size());
}

// The check itself: one repeat in each watched kind of call (enable, bind,
// material, texture environment), made by changing OpenGL behind the record's
// back, must be counted, or a zero above would prove nothing; and every call
// the record sends must pass the counting layer.
void BM_RecordCatchesRepeats(benchmark::State& state) {
  test_support::OffscreenGL gl(64, 64);
  if (!gl.ok()) {
    state.SkipWithError("no offscreen OpenGL context");
    return;
  }
  GLuint texture = 0;
  glGenTextures(1, &texture);
  scene::TGLFaceProperties red;
  red.Diffuse = {1, 0, 0, 1};
  long redundant = 0, missed = 0;
  for (auto _ : state) {
    scene::RenderState rs;
    rs.BeginFrame();
    glEnable(GL_LIGHTING);
    glBindTexture(GL_TEXTURE_2D, texture);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, red.Diffuse.data());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    rs.SetVerifying(true);
    record.ResetCounts();
    const std::uint64_t calls = rs.CallCount();
    rs.Enable(GL_LIGHTING);
    rs.BindTexture2D(texture);
    rs.SetFaceMaterial(GL_FRONT, red);
    rs.SetTexEnvMode(GL_DECAL);
    redundant = long(rs.RedundantCallCount());
    missed = long(rs.CallCount() - calls) - record.Total();
    rs.BeginFrame();
    rs.Disable(GL_LIGHTING);
  }
  glDeleteTextures(1, &texture);
  state.counters["record_redundant"] = double(redundant);
  state.counters["calls_past_the_layer"] = double(missed);
}
BENCHMARK(BM_RecordCatchesRepeats)->Iterations(1);

BENCHMARK_CAPTURE(BM_FrameCalls, steady, kSteady)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameCalls, spin_tick, kSpinTick)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameCalls, light2_on, kLight2On)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameCalls, slices_5, kSlices5)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameCalls, slices_10, kSlices10)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
