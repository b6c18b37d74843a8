// OpenGL calls of one frame of the program's scene, counted by a recording
// layer that stands between the program (and GLU) and OpenGL: every enable or
// disable, texture bind, material and texture-environment call is compared
// with the state OpenGL holds at that moment, and a call that would leave it
// unchanged counts as redundant. A steady frame must make none.
//
// Other state calls (polygon mode, blending, depth, shading, light model,
// hints, lights) are counted and checked the same way and reported apart:
// light positions are given afresh each frame under the moving camera, so
// some of those repeat by design.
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
  std::array<long, kCategories> calls{}, redundant{};
  long compiled = 0;    // state calls recorded into a display list, not run
  long insideBegin = 0; // material calls between glBegin and glEnd (cannot be read back there)
  bool listCompiling = false;
  bool insideBeginEnd = false;
  void ResetCounts() {
    calls.fill(0);
    redundant.fill(0);
    compiled = insideBegin = 0;
  }
  long RedundantWatched() const { return redundant[kEnable] + redundant[kBind] + redundant[kMaterial] + redundant[kTexEnv]; }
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

// Whether the call can be checked now: not while a list is compiled (the call
// is only stored) and not between glBegin and glEnd (nothing can be read there).
bool Checkable(Category c) {
  if (record.listCompiling) {
    ++record.compiled;
    return false;
  }
  ++record.calls[c];
  if (record.insideBeginEnd) {
    ++record.insideBegin;
    return false;
  }
  return true;
}
void Note(Category c, bool same) {
  if (same) ++record.redundant[c];
}

bool SameFloats(const GLfloat* a, const GLfloat* b, int n) {
  for (int i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

int MaterialSize(GLenum pname) {
  switch (pname) {
    case GL_SHININESS: return 1;
    case GL_COLOR_INDEXES: return 3;
    default: return 4;
  }
}

bool MaterialHolds(GLenum face, GLenum pname, const GLfloat* v) {
  if (face == GL_FRONT_AND_BACK) return MaterialHolds(GL_FRONT, pname, v) && MaterialHolds(GL_BACK, pname, v);
  if (pname == GL_AMBIENT_AND_DIFFUSE) return MaterialHolds(face, GL_AMBIENT, v) && MaterialHolds(face, GL_DIFFUSE, v);
  GLfloat now[4] = {0, 0, 0, 0};
  glGetMaterialfv(face, pname, now);
  return SameFloats(now, v, MaterialSize(pname));
}

bool TexEnvHolds(GLenum target, GLenum pname, const GLfloat* v) {
  GLfloat now[4] = {0, 0, 0, 0};
  glGetTexEnvfv(target, pname, now);
  return SameFloats(now, v, pname == GL_TEXTURE_ENV_COLOR ? 4 : 1);
}

bool IntegerHolds(GLenum what, GLint v) {
  GLint now = 0;
  glGetIntegerv(what, &now);
  return now == v;
}

bool FloatsHold(GLenum what, const GLfloat* v, int n) {
  GLfloat now[16] = {};
  glGetFloatv(what, now);
  return SameFloats(now, v, n);
}

}  // namespace

// ---- the recording layer: these replace OpenGL's entry points in this program ----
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

void glEnable(GLenum cap) {
  REAL(glEnable);
  if (Checkable(kEnable)) Note(kEnable, glIsEnabled(cap) == GL_TRUE);
  real(cap);
}
void glDisable(GLenum cap) {
  REAL(glDisable);
  if (Checkable(kEnable)) Note(kEnable, glIsEnabled(cap) == GL_FALSE);
  real(cap);
}

void glBindTexture(GLenum target, GLuint name) {
  REAL(glBindTexture);
  if (Checkable(kBind) && target == GL_TEXTURE_2D) Note(kBind, IntegerHolds(GL_TEXTURE_BINDING_2D, GLint(name)));
  real(target, name);
}

void glMaterialfv(GLenum face, GLenum pname, const GLfloat* v) {
  REAL(glMaterialfv);
  if (Checkable(kMaterial)) Note(kMaterial, MaterialHolds(face, pname, v));
  real(face, pname, v);
}
void glMaterialf(GLenum face, GLenum pname, GLfloat v) {
  REAL(glMaterialf);
  if (Checkable(kMaterial)) Note(kMaterial, MaterialHolds(face, pname, &v));
  real(face, pname, v);
}
void glMateriali(GLenum face, GLenum pname, GLint v) {
  REAL(glMateriali);
  const GLfloat f = static_cast<GLfloat>(v);
  if (Checkable(kMaterial)) Note(kMaterial, MaterialHolds(face, pname, &f));
  real(face, pname, v);
}
void glMaterialiv(GLenum face, GLenum pname, const GLint* v) {
  REAL(glMaterialiv);
  // Integer colours map the full int range onto [-1, 1]; only shininess is compared.
  if (Checkable(kMaterial) && pname == GL_SHININESS) {
    const GLfloat f = static_cast<GLfloat>(v[0]);
    Note(kMaterial, MaterialHolds(face, pname, &f));
  }
  real(face, pname, v);
}

void glTexEnvfv(GLenum target, GLenum pname, const GLfloat* v) {
  REAL(glTexEnvfv);
  if (Checkable(kTexEnv)) Note(kTexEnv, TexEnvHolds(target, pname, v));
  real(target, pname, v);
}
void glTexEnvf(GLenum target, GLenum pname, GLfloat v) {
  REAL(glTexEnvf);
  if (Checkable(kTexEnv)) Note(kTexEnv, TexEnvHolds(target, pname, &v));
  real(target, pname, v);
}
void glTexEnvi(GLenum target, GLenum pname, GLint v) {
  REAL(glTexEnvi);
  const GLfloat f = static_cast<GLfloat>(v);
  if (Checkable(kTexEnv)) Note(kTexEnv, TexEnvHolds(target, pname, &f));
  real(target, pname, v);
}
void glTexEnviv(GLenum target, GLenum pname, const GLint* v) {
  REAL(glTexEnviv);
  if (Checkable(kTexEnv) && pname == GL_TEXTURE_ENV_MODE) {
    const GLfloat f = static_cast<GLfloat>(v[0]);
    Note(kTexEnv, TexEnvHolds(target, pname, &f));
  }
  real(target, pname, v);
}

// Other state, reported apart.
void glPolygonMode(GLenum face, GLenum mode) {
  REAL(glPolygonMode);
  if (Checkable(kOther)) {
    GLint modes[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    const bool front = GLenum(modes[0]) == mode, back = GLenum(modes[1]) == mode;
    Note(kOther, face == GL_FRONT ? front : face == GL_BACK ? back : front && back);
  }
  real(face, mode);
}
void glBlendFunc(GLenum src, GLenum dst) {
  REAL(glBlendFunc);
  if (Checkable(kOther)) Note(kOther, IntegerHolds(GL_BLEND_SRC, GLint(src)) && IntegerHolds(GL_BLEND_DST, GLint(dst)));
  real(src, dst);
}
void glAlphaFunc(GLenum func, GLclampf ref) {
  REAL(glAlphaFunc);
  if (Checkable(kOther)) Note(kOther, IntegerHolds(GL_ALPHA_TEST_FUNC, GLint(func)) && FloatsHold(GL_ALPHA_TEST_REF, &ref, 1));
  real(func, ref);
}
void glDepthMask(GLboolean flag) {
  REAL(glDepthMask);
  if (Checkable(kOther)) Note(kOther, IntegerHolds(GL_DEPTH_WRITEMASK, flag ? 1 : 0));
  real(flag);
}
void glDepthFunc(GLenum func) {
  REAL(glDepthFunc);
  if (Checkable(kOther)) Note(kOther, IntegerHolds(GL_DEPTH_FUNC, GLint(func)));
  real(func);
}
void glShadeModel(GLenum mode) {
  REAL(glShadeModel);
  if (Checkable(kOther)) Note(kOther, IntegerHolds(GL_SHADE_MODEL, GLint(mode)));
  real(mode);
}
void glHint(GLenum target, GLenum mode) {
  REAL(glHint);
  if (Checkable(kOther)) Note(kOther, IntegerHolds(target, GLint(mode)));
  real(target, mode);
}
void glLightModelfv(GLenum pname, const GLfloat* v) {
  REAL(glLightModelfv);
  if (Checkable(kOther)) Note(kOther, FloatsHold(pname, v, pname == GL_LIGHT_MODEL_AMBIENT ? 4 : 1));
  real(pname, v);
}
void glLightModeli(GLenum pname, GLint v) {
  REAL(glLightModeli);
  if (Checkable(kOther)) Note(kOther, IntegerHolds(pname, v));
  real(pname, v);
}
void glLineWidth(GLfloat w) {
  REAL(glLineWidth);
  if (Checkable(kOther)) Note(kOther, FloatsHold(GL_LINE_WIDTH, &w, 1));
  real(w);
}
void glLineStipple(GLint factor, GLushort pattern) {
  REAL(glLineStipple);
  if (Checkable(kOther))
    Note(kOther, IntegerHolds(GL_LINE_STIPPLE_REPEAT, factor) && IntegerHolds(GL_LINE_STIPPLE_PATTERN, pattern));
  real(factor, pattern);
}
void glLightfv(GLenum light, GLenum pname, const GLfloat* v) {
  REAL(glLightfv);
  if (Checkable(kOther)) {
    // A position or direction is stored in eye coordinates, so it can only be
    // compared when the model-view matrix is the one it was last given under.
    if (pname != GL_POSITION && pname != GL_SPOT_DIRECTION) {
      GLfloat now[4] = {};
      glGetLightfv(light, pname, now);
      Note(kOther, SameFloats(now, v, 4));
    }
  }
  real(light, pname, v);
}
void glLightf(GLenum light, GLenum pname, GLfloat v) {
  REAL(glLightf);
  if (Checkable(kOther)) {
    GLfloat now = 0;
    glGetLightfv(light, pname, &now);
    Note(kOther, now == v);
  }
  real(light, pname, v);
}

}  // extern "C"

namespace {


// The program's scene through its camera, as the window shows it.
struct ProgramFrame {
  bench::FinishingSurface surface;
  std::unique_ptr<scene::TGLScene> scene;
  scene::TGLSceneBuffer buffer;
  ProgramFrame(int w, int h)
      : surface(w, h),
        scene(scene::LoadScene(bench::ProgramSceneNode(), testing_support::ProgramPictures())),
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
  f.buffer.State().SetVerifying(true);
  const std::uint64_t recordRedundantBefore = f.buffer.State().RedundantCallCount();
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
  for (int c = 0; c < kCategories; ++c) {
    state.counters[std::string(kCategoryNames[c]) + "_calls"] = record.calls[c] / n;
    state.counters[std::string(kCategoryNames[c]) + "_redundant"] = record.redundant[c] / n;
  }
  state.counters["redundant_watched"] = record.RedundantWatched() / n;
  state.counters["compiled_into_lists"] = record.compiled / n;
  state.counters["material_inside_begin_end"] = record.insideBegin / n;
  // The state record's own check, asking OpenGL before each call it lets through.
  state.counters["record_redundant"] = (f.buffer.State().RedundantCallCount() - recordRedundantBefore) / n;
  state.counters["record_errors"] = static_cast<double>(f.buffer.State().Verify().size());
}
// The layer itself: one deliberate repeat in each watched category must be
// counted, or a zero above would prove nothing (for instance if the program's
// calls had bypassed the layer).
void BM_LayerCatchesRepeats(benchmark::State& state) {
  testing_support::OffscreenGL gl(64, 64);
  if (!gl.ok()) {
    state.SkipWithError("no offscreen OpenGL context");
    return;
  }
  GLuint texture = 0;
  glGenTextures(1, &texture);
  const GLfloat red[4] = {1, 0, 0, 1};
  for (auto _ : state) {
    record.ResetCounts();
    glEnable(GL_LIGHTING);   // off in a new context
    glEnable(GL_LIGHTING);   // repeat
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindTexture(GL_TEXTURE_2D, texture);  // repeat
    glMaterialfv(GL_FRONT, GL_DIFFUSE, red);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, red);  // repeat
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);  // repeat
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_LIGHTING);
    const GLfloat diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
    glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  }
  glDeleteTextures(1, &texture);
  for (int c = 0; c < kOther; ++c) state.counters[std::string(kCategoryNames[c]) + "_redundant"] = record.redundant[c];
}
BENCHMARK(BM_LayerCatchesRepeats)->Iterations(1);

BENCHMARK_CAPTURE(BM_FrameCalls, steady, kSteady)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameCalls, spin_tick, kSpinTick)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameCalls, light2_on, kLight2On)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameCalls, slices_5, kSlices5)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameCalls, slices_10, kSlices10)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
