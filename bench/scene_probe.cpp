// Looks inside one frame of the program's scene on the offscreen context:
//
//   scene_probe frames <dir> [W H]
//       Draws the scene at fixed moments of a spin and from a few fixed views
//       and writes each frame to <dir>/<case>.ppm (binary RGB, top row first).
//       The reels start at fixed angles and the spin is the program's own
//       sequence, tick by tick, so two builds draw the same moments and their
//       pictures can be compared pixel by pixel (bench/compare_frames.py).
//   scene_probe overdraw [W H]
//       Counts, with occlusion queries, the fragments each drawn object makes
//       against the pixels it keeps in the finished frame, for the default view
//       and two orbits, drawn in the frame's order and with the blended
//       objects' depth laid down first. One JSON line per object and per view.
//   scene_probe loop <frames> [what [W H]]
//       Frames back to back with the wall and CPU time they took; <what>
//       changes the scene first (see Loop below).
//
// Uses only the scene's public interface, so the same source builds against
// an earlier state of the program (bench/ab_spin.sh builds it for both sides).
// Needs no display.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/OffscreenScene.h"
#include "bench/ProcessFigures.h"
#include <ctime>
#include "interaction/CameraControls.h"
#include "interaction/ReelSpin.h"
#include "scene/graph/Camera.h"
#include "scene/graph/CustomSceneObject.h"
#include "scene/graph/LightSource.h"
#include "scene/graph/RenderContext.h"
#include "scene/graph/Scene.h"
#include "scene/loader/SceneLoader.h"
#include "scene/objects/Cylinder.h"
#include "scene/view/SceneBuffer.h"

namespace {

// The program's scene on an offscreen view of the given size, first frame drawn.
struct Probe {
  Probe(int w, int h) : surface(w, h) {
    scene = scene::LoadScene(bench::ProgramSceneNode(), test_support::ProgramPictures());
    buffer.SetSurface(&surface);
    buffer.Resize(w, h, 1.0);
    camera = dynamic_cast<scene::TGLCamera*>(scene->FindObject("GLCamera1"));
    buffer.SetCamera(camera);
    objects = scene->FindObject("Objects");
    text = scene->FindObject("GLSpaceText2");
    for (int k = 0; k < 9; ++k) reels[k] = scene->FindObject("GLCylinder" + std::to_string(k + 1));
    // Fixed start angles, each a cell boundary as the window draws them: 36 * (1..10).
    for (int k = 0; k < 9; ++k) reels[k]->SetTurnAngle(36.0f * float((3 * k + 2) % 10 + 1));
  }
  bool Frame() { return buffer.Render(); }

  bench::FinishingSurface surface;
  std::unique_ptr<scene::TGLScene> scene;
  scene::TGLSceneBuffer buffer;
  scene::TGLCamera* camera = nullptr;
  scene::TGLBaseSceneObject* objects = nullptr;
  scene::TGLBaseSceneObject* text = nullptr;
  std::array<scene::TGLBaseSceneObject*, 9> reels{};
};

bool WritePpm(const std::string& path, int w, int h, const std::vector<std::uint8_t>& rgbaBottomUp) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fprintf(f, "P6\n%d %d\n255\n", w, h);
  std::vector<std::uint8_t> row(std::size_t(w) * 3);
  for (int y = h - 1; y >= 0; --y) {
    const std::uint8_t* src = rgbaBottomUp.data() + std::size_t(y) * w * 4;
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) row[std::size_t(x) * 3 + c] = src[x * 4 + c];
    std::fwrite(row.data(), 1, row.size(), f);
  }
  return std::fclose(f) == 0;
}

int Frames(const std::string& dir, int w, int h) {
  Probe p(w, h);
  if (!p.surface.gl.ok()) {
    std::fprintf(stderr, "no offscreen OpenGL context\n");
    return 1;
  }
  int written = 0;
  auto shoot = [&](const std::string& name) {
    if (!p.Frame()) {
      std::fprintf(stderr, "%s: frame failed: %s\n", name.c_str(), p.buffer.LastError().c_str());
      return false;
    }
    const std::string path = dir + "/" + name + ".ppm";
    if (!WritePpm(path, w, h, p.surface.gl.ReadPixels())) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return false;
    }
    ++written;
    return true;
  };

  // A spin, tick by tick as the spin timer runs it; the text line tumbles by
  // half a degree per idle tick, here a fixed amount per checkpoint.
  interaction::ReelSpin spin(p.reels, interaction::SpinWindow{[](bool) {}, [](const std::string&) {}, [](bool) {}});
  const int checkpoints[] = {0, 1, 250, 1000, 2000, 3500, 5000, 6200, 6501};
  int tick = 0;
  spin.StartSpin();
  for (int at : checkpoints) {
    while (tick < at && spin.Spinning()) {
      spin.AsyncTimer1Timer();
      ++tick;
    }
    p.text->SetPitchAngle(p.text->PitchAngle() + 7.5f);
    char name[32];
    std::snprintf(name, sizeof name, "spin_tick%04d", at);
    if (!shoot(name)) return 1;
  }

  // Other views of the resting reels: orbits all round, from above and below,
  // zoomed, the lights switched, the reels as prisms.
  struct View {
    const char* name;
    std::function<void()> set;
  };
  auto* light1 = dynamic_cast<scene::TGLLightSource*>(p.scene->FindObject("GLLightSource1"));
  auto* light2 = dynamic_cast<scene::TGLLightSource*>(p.scene->FindObject("GLLightSource2"));
  auto slices = [&](int n) {
    for (auto* r : p.reels)
      if (auto* c = dynamic_cast<scene::TGLCylinder*>(r)) c->SetSlices(n);
  };
  const View views[] = {
      {"view_turn60", [&] { interaction::OrbitAroundTarget(*p.camera, 0, 60); }},
      {"view_turn150", [&] { interaction::OrbitAroundTarget(*p.camera, 0, 90); }},
      {"view_turn240", [&] { interaction::OrbitAroundTarget(*p.camera, 0, 90); }},
      {"view_turn300", [&] { interaction::OrbitAroundTarget(*p.camera, 0, 60); }},
      {"view_above", [&] { interaction::OrbitAroundTarget(*p.camera, -50, 60); }},
      {"view_below", [&] { interaction::OrbitAroundTarget(*p.camera, 100, 0); }},
      {"view_near", [&] {
         interaction::OrbitAroundTarget(*p.camera, -50, 0);
         p.camera->SetPositionCoord(2, 5.8f);
       }},
      {"view_far", [&] { p.camera->SetPositionCoord(2, 30.2f); }},
      {"view_light2_on", [&] {
         p.camera->SetPositionCoord(2, 9.0f);
         if (light2) light2->SetShining(true);
       }},
      {"view_light1_off", [&] {
         if (light1) light1->SetShining(false);
       }},
      {"view_slices10", [&] {
         if (light1) light1->SetShining(true);
         if (light2) light2->SetShining(false);
         slices(10);
       }},
      {"view_slices5", [&] { slices(5); }},
  };
  for (const View& v : views) {
    v.set();
    p.text->SetPitchAngle(p.text->PitchAngle() + 7.5f);
    if (!shoot(v.name)) return 1;
  }
  std::printf("{\"probe\":\"frames\",\"width\":%d,\"height\":%d,\"frames\":%d}\n", w, h, written);
  return 0;
}

// ---- overdraw ----

struct Counts {
  std::string name;
  GLuint rasterised = 0;  // fragments the object makes, whatever lies in front
  GLuint inOrder = 0;     // fragments that pass the depth test when it is drawn in the frame's order
  GLuint afterCover = 0;  // the same when the blended objects' depth is laid down first
  GLuint visible = 0;     // pixels it holds in the finished frame
  GLuint primitives = 0;  // triangles (and lines) sent, before culling
  bool lateDepth = false; // alpha test on: the renderer shades before it tests depth
};

GLuint Count(GLenum what, const std::function<void()>& draw) {
  GLuint query = 0, samples = 0;
  glGenQueries(1, &query);
  glBeginQuery(what, query);
  draw();
  glEndQuery(what);
  glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
  glDeleteQueries(1, &query);
  return samples;
}

// The children of Objects in the order a frame draws them: the opaque ones in
// list order, then the blended ones farthest first.
std::vector<scene::TGLBaseSceneObject*> DrawOrder(Probe& p) {
  std::vector<scene::TGLBaseSceneObject*> opaque;
  std::vector<std::pair<float, scene::TGLBaseSceneObject*>> blended;
  const scene::TVector4f cam = p.camera->AbsolutePosition();
  for (const auto& c : p.objects->Children()) {
    if (!c->Visible()) continue;
    if (c->IsBlended()) {
      const scene::TVector4f b = c->Barycenter();
      const float dx = b.x - cam.x, dy = b.y - cam.y, dz = b.z - cam.z;
      blended.push_back({dx * dx + dy * dy + dz * dz, c.get()});
    } else {
      opaque.push_back(c.get());
    }
  }
  std::stable_sort(blended.begin(), blended.end(), [](auto& a, auto& b) { return a.first > b.first; });
  for (auto& [d, o] : blended) opaque.push_back(o);
  return opaque;
}

void OverdrawView(Probe& p, const char* view, int w, int h) {
  p.text->SetPitchAngle(p.text->PitchAngle() + 7.5f);
  p.Frame();  // the finished frame, which leaves the camera's view on the model-view matrix
  GLfloat viewMatrix[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, viewMatrix);
  scene::RenderContext rc{p.buffer.State(), p.camera->AbsolutePosition(), p.camera->DepthOfView(), true};
  auto drawOne = [&](scene::TGLBaseSceneObject* o) {
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(viewMatrix);
    glMultMatrixf(p.objects->AbsoluteMatrix().data());
    o->Render(rc);
    glLoadMatrixf(viewMatrix);
  };
  const std::vector<scene::TGLBaseSceneObject*> order = DrawOrder(p);
  std::vector<Counts> counts;
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  // In the frame's order, on a cleared depth buffer.
  glClear(GL_DEPTH_BUFFER_BIT);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  for (auto* o : order) {
    Counts c;
    c.name = o->Name();
    c.inOrder = Count(GL_SAMPLES_PASSED, [&] { drawOne(o); });
    c.lateDepth = o->IsBlended();  // blended materials switch the alpha test on
    counts.push_back(c);
  }
  // The same after a depth-only pass of the blended objects (all of them hide
  // what lies behind them in this scene), drawn with GL_LEQUAL.
  glClear(GL_DEPTH_BUFFER_BIT);
  for (auto* o : order)
    if (o->IsBlended()) drawOne(o);
  glDepthFunc(GL_LEQUAL);
  for (std::size_t i = 0; i < order.size(); ++i)
    counts[i].afterCover = Count(GL_SAMPLES_PASSED, [&] { drawOne(order[i]); });
  // Against the finished depth buffer: what each keeps, and all it rasterises.
  glDepthMask(GL_FALSE);
  for (std::size_t i = 0; i < order.size(); ++i) {
    glDepthFunc(GL_EQUAL);
    counts[i].visible = Count(GL_SAMPLES_PASSED, [&] { drawOne(order[i]); });
    glDepthFunc(GL_ALWAYS);
    counts[i].rasterised = Count(GL_SAMPLES_PASSED, [&] { drawOne(order[i]); });
    counts[i].primitives = Count(GL_PRIMITIVES_GENERATED, [&] { drawOne(order[i]); });
  }
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  // A fragment is shaded when it passes the depth test, or, for an object
  // drawn with the alpha test on, whenever it is rasterised (the renderer
  // tests its depth only after shading it).
  double visible = 0, shaded = 0, shadedAfterCover = 0, rasterised = 0;
  for (const Counts& c : counts) {
    std::printf(
        "{\"probe\":\"overdraw_object\",\"view\":\"%s\",\"object\":\"%s\",\"rasterised\":%u,\"in_order\":%u,"
        "\"after_cover_depth\":%u,\"visible\":%u,\"primitives\":%u,\"late_depth\":%s}\n",
        view, c.name.c_str(), c.rasterised, c.inOrder, c.afterCover, c.visible, c.primitives,
        c.lateDepth ? "true" : "false");
    visible += c.visible;
    rasterised += c.rasterised;
    shaded += c.lateDepth ? c.rasterised : c.inOrder;
    shadedAfterCover += c.lateDepth ? c.rasterised : c.afterCover;
  }
  auto per = [&](double v) { return visible > 0 ? v / visible : 0; };
  std::printf(
      "{\"probe\":\"overdraw\",\"view\":\"%s\",\"width\":%d,\"height\":%d,\"visible\":%.0f,\"shaded_in_order\":%.0f,"
      "\"shaded_after_cover_depth\":%.0f,\"rasterised\":%.0f,\"in_order_per_visible\":%.4f,"
      "\"after_cover_depth_per_visible\":%.4f,\"rasterised_per_visible\":%.4f}\n",
      view, w, h, visible, shaded, shadedAfterCover, rasterised, per(shaded), per(shadedAfterCover), per(rasterised));
  std::fflush(stdout);
}

// Frames back to back (the text turning as in the program), one JSON line
// with the wall and process CPU time per frame. <what> changes the scene
// first: full (as the program), floor (object tree hidden), slices<N>,
// hide_<name>, only_<name>, noaxes (the banner without its axis lines) or
// notex (every texture off): what-ifs to see where a frame's time goes.
// The frames that are measured, on their own so that callgrind can count
// their instructions alone (--toggle-collect=*MeasuredFrames*).
[[gnu::noinline]] void MeasuredFrames(Probe& p, int frames) {
  for (int i = 0; i < frames; ++i) {
    p.text->SetPitchAngle(p.text->PitchAngle() + 0.5f);
    p.Frame();
  }
}

int Loop(int frames, const std::string& what, int w, int h) {
  Probe p(w, h);
  p.Frame();
  if (what == "floor") p.objects->SetVisible(false);
  if (what.rfind("slices", 0) == 0)
    for (auto* r : p.reels) static_cast<scene::TGLCylinder*>(r)->SetSlices(std::atoi(what.c_str() + 6));
  if (what.rfind("hide_", 0) == 0) p.scene->FindObject(what.substr(5))->SetVisible(false);
  if (what.rfind("only_", 0) == 0)
    for (const auto& c : p.objects->Children()) c->SetVisible(c->Name() == what.substr(5));
  if (what == "noaxes") p.scene->FindObject("GLSprite1")->SetShowAxes(false);
  if (what == "notex")
    for (const auto& c : p.objects->Children())
      if (auto* o = dynamic_cast<scene::TGLCustomSceneObject*>(c.get())) o->GetMaterial().Texture.SetDisabled(true);
  // Two frames more: every shader the measured frames need is compiled by then.
  p.Frame();
  p.Frame();
  auto cpu = [] {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
  };
  const double c0 = cpu();
  const auto t0 = bench::MonotonicNanoseconds();
  MeasuredFrames(p, frames);
  const double wall = (bench::MonotonicNanoseconds() - t0) / 1e6 / frames;
  std::printf("{\"probe\":\"loop\",\"frames\":%d,\"wall_ms\":%.3f,\"cpu_ms\":%.3f}\n", frames, wall, (cpu() - c0) / frames);
  return 0;
}

int Overdraw(int w, int h) {
  Probe p(w, h);
  if (!p.surface.gl.ok()) {
    std::fprintf(stderr, "no offscreen OpenGL context\n");
    return 1;
  }
  p.Frame();
  OverdrawView(p, "default", w, h);
  interaction::OrbitAroundTarget(*p.camera, 0, 60);
  OverdrawView(p, "turn60", w, h);
  interaction::OrbitAroundTarget(*p.camera, -40, 0);
  OverdrawView(p, "above", w, h);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  auto size = [&](int i, int fallback) { return argc > i ? std::max(1, std::atoi(argv[i])) : fallback; };
  if (mode == "frames" && argc > 2) return Frames(argv[2], size(3, 1280), size(4, 1024));
  if (mode == "loop") return Loop(size(2, 100), argc > 3 ? argv[3] : "full", size(4, 1280), size(5, 1024));
  if (mode == "overdraw") return Overdraw(size(2, 1280), size(3, 1024));
  std::fprintf(stderr, "usage: %s frames <dir> [W H] | overdraw [W H] | loop <frames> [what [W H]]\n", argv[0]);
  return 2;
}
