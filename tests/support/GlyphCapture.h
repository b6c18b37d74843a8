#pragma once
// Extruded glyphs as OpenGL receives them, for the glyph-set and 3D-text tests:
// polygons captured in feedback mode and mapped back to the glyphs' own
// coordinates, with the brightness one white light gives them, and a fixture
// with an offscreen context and the state record its sets belong to.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "scene/gl/RenderState.h"
#include "scene/text/GlyphSet.h"
#include "tests/support/OffscreenGL.h"

namespace test_support {

// DejaVu Sans (the face "Verdana" falls back to) has 2048 design units per em.
constexpr double kEm = 2048.0;
constexpr double kUnit = 1.0 / kEm;

inline scene::GlyphSetKey VerdanaKey(float extrusion = 0.3f) {
  scene::GlyphSetKey key;
  key.fontName = "Verdana";
  key.extrusion = extrusion;
  return key;
}

struct Vertex {
  double x, y, z;
  float lit;  // red channel after lighting
};

struct Polygon {
  std::vector<Vertex> v;
  enum Kind { Front, Back, Wall } kind = Wall;

  // Twice the signed area of the outline seen from +Z: positive when counter-clockwise.
  double AreaXY() const {
    double a = 0;
    for (size_t i = 0; i < v.size(); ++i) {
      const Vertex& p = v[i];
      const Vertex& q = v[(i + 1) % v.size()];
      a += p.x * q.y - q.x * p.y;
    }
    return a;
  }

  // Newell's normal: its direction follows the winding (counter-clockwise = toward the viewer).
  std::array<double, 3> WindingNormal() const {
    std::array<double, 3> n{0, 0, 0};
    for (size_t i = 0; i < v.size(); ++i) {
      const Vertex& a = v[i];
      const Vertex& b = v[(i + 1) % v.size()];
      n[0] += (a.y - b.y) * (a.z + b.z);
      n[1] += (a.z - b.z) * (a.x + b.x);
      n[2] += (a.x - b.x) * (a.y + b.y);
    }
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len > 0)
      for (double& c : n) c /= len;
    return n;
  }
};

// Lighting used while capturing: one white directional light, nothing else,
// so a vertex's brightness is max(0, normal . light).
inline void LightFrom(float x, float y, float z) {
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  const GLfloat dir[4] = {x, y, z, 0};
  const GLfloat white[4] = {1, 1, 1, 1};
  const GLfloat black[4] = {0, 0, 0, 1};
  glLightfv(GL_LIGHT0, GL_POSITION, dir);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
  glLightfv(GL_LIGHT0, GL_AMBIENT, black);
  glLightfv(GL_LIGHT0, GL_SPECULAR, black);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
}

// Runs draw in feedback mode under an orthographic box wide enough for any
// test text and returns the polygons in the coordinates draw was given.
// Culling is off so that every face comes back. The view is oblique:
// feedback drops polygons seen edge-on, as the walls are when seen along Z.
// The light direction is given in the glyphs' own coordinates.
inline std::vector<Polygon> Capture(const std::function<void()>& draw, float extrusion,
                             std::array<float, 3> light = {0, 0, 1}) {
  glViewport(0, 0, 256, 256);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-3, 14, -5, 5, -20, 20);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRotatef(23, 1, 0, 0);
  glRotatef(-31, 0, 1, 0);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  LightFrom(light[0], light[1], light[2]);

  std::vector<GLfloat> buffer(1 << 22);
  glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
  glRenderMode(GL_FEEDBACK);
  glPushMatrix();
  draw();
  glPopMatrix();
  const GLint count = glRenderMode(GL_RENDER);
  glDisable(GL_LIGHTING);
  GLdouble model[16], proj[16];
  GLint viewport[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, model);
  glGetDoublev(GL_PROJECTION_MATRIX, proj);
  glGetIntegerv(GL_VIEWPORT, viewport);
  glLoadIdentity();
  EXPECT_GE(count, 0) << "feedback buffer overflowed";

  std::vector<Polygon> out;
  for (GLint i = 0; i < count;) {
    const auto token = static_cast<GLint>(buffer[i++]);
    if (token == GL_PASS_THROUGH_TOKEN) {
      ++i;
      continue;
    }
    if (token != GL_POLYGON_TOKEN) {
      ADD_FAILURE() << "unexpected feedback token " << token;
      break;
    }
    const int n = static_cast<int>(buffer[i++]);
    Polygon p;
    for (int k = 0; k < n; ++k, i += 7) {
      Vertex v{};
      gluUnProject(buffer[i], buffer[i + 1], buffer[i + 2], model, proj, viewport, &v.x, &v.y, &v.z);
      v.lit = buffer[i + 3];
      p.v.push_back(v);
    }
    const bool allFront = std::all_of(p.v.begin(), p.v.end(), [](const Vertex& v) { return std::abs(v.z) < 1e-4; });
    const bool allBack = std::all_of(p.v.begin(), p.v.end(),
                                     [&](const Vertex& v) { return std::abs(v.z + extrusion) < 1e-4; });
    p.kind = extrusion > 0 && allBack ? Polygon::Back : allFront ? Polygon::Front : Polygon::Wall;
    out.push_back(std::move(p));
  }
  return out;
}

struct Box {
  double minX = std::numeric_limits<double>::infinity(), minY = minX;
  double maxX = -minX, maxY = -minX;
  void Add(const Vertex& v) {
    minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
    minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
  }
};

inline Box FrontBox(const std::vector<Polygon>& polys) {
  Box b;
  for (const Polygon& p : polys)
    if (p.kind == Polygon::Front)
      for (const Vertex& v : p.v) b.Add(v);
  return b;
}

inline double Translation(int component) {
  GLfloat m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  return m[12 + component];
}

// Display lists alive in the current OpenGL context.
inline int ListsInUse() {
  int n = 0;
  for (GLuint id = 1; id < 4096; ++id) n += glIsList(id) == GL_TRUE;
  return n;
}

class GlyphSetTest : public ::testing::Test {
 protected:
  OffscreenGL gl{256, 256};
  scene::RenderState state;  // opens the context the sets belong to
  void SetUp() override { ASSERT_TRUE(gl.ok()) << "no offscreen OpenGL context"; }
  std::shared_ptr<scene::GlyphSet> Acquire(const scene::GlyphSetKey& key) {
    return scene::GlyphSet::Acquire(key, state.ContextId());
  }
};

}  // namespace test_support
