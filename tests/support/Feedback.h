#pragma once
// OpenGL feedback capture, so that shapes are checked on what OpenGL really
// received: the primitives of a drawing, with window positions mapped back to
// the coordinates of an orthographic box. Needs only a current context.
#include <GL/gl.h>

#include <array>
#include <functional>
#include <stdexcept>
#include <vector>

namespace test_support {

// One vertex as OpenGL's feedback reports it in GL_3D_COLOR_TEXTURE mode, with the
// window position mapped back to the coordinates of the orthographic box below.
struct FbVertex {
  float x, y, z;
  float r, g, b, a;
  float s, t;
};

struct FbPrimitive {
  enum Kind { Polygon, Line, Point } kind;
  std::vector<FbVertex> v;
};

// Half size of the orthographic box that maps eye coordinates one-to-one.
constexpr float kBox = 10;

// Orthographic projection of the box [-kBox, kBox]^3 onto the whole viewport, identity model-view.
inline void SetOrthoBox(int width, int height) {
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-kBox, kBox, -kBox, kBox, -kBox, kBox);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// Runs draw in feedback mode and returns the primitives with eye coordinates (ortho box above).
inline std::vector<FbPrimitive> CaptureFeedback(int width, int height, const std::function<void()>& draw) {
  std::vector<GLfloat> buf(1 << 21);
  glFeedbackBuffer(static_cast<GLsizei>(buf.size()), GL_3D_COLOR_TEXTURE, buf.data());
  glRenderMode(GL_FEEDBACK);
  draw();
  const GLint n = glRenderMode(GL_RENDER);
  if (n < 0) throw std::runtime_error("feedback buffer overflow");
  std::vector<FbPrimitive> out;
  auto vertex = [&](GLint& i) {
    FbVertex v;
    v.x = (buf[i] / width * 2 - 1) * kBox;
    v.y = (buf[i + 1] / height * 2 - 1) * kBox;
    v.z = -(buf[i + 2] * 2 - 1) * kBox;
    v.r = buf[i + 3];
    v.g = buf[i + 4];
    v.b = buf[i + 5];
    v.a = buf[i + 6];
    v.s = buf[i + 7] / (buf[i + 10] != 0 ? buf[i + 10] : 1);
    v.t = buf[i + 8] / (buf[i + 10] != 0 ? buf[i + 10] : 1);
    i += 11;
    return v;
  };
  for (GLint i = 0; i < n;) {
    const auto token = static_cast<GLint>(buf[i++]);
    if (token == GL_POLYGON_TOKEN) {
      FbPrimitive p{FbPrimitive::Polygon, {}};
      const int count = static_cast<int>(buf[i++]);
      for (int k = 0; k < count; ++k) p.v.push_back(vertex(i));
      out.push_back(p);
    } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
      FbPrimitive p{FbPrimitive::Line, {}};
      p.v.push_back(vertex(i));
      p.v.push_back(vertex(i));
      out.push_back(p);
    } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
               token == GL_COPY_PIXEL_TOKEN) {
      FbPrimitive p{FbPrimitive::Point, {}};
      p.v.push_back(vertex(i));
      out.push_back(p);
    } else if (token == GL_PASS_THROUGH_TOKEN) {
      ++i;
    } else {
      throw std::runtime_error("unexpected feedback token");
    }
  }
  return out;
}

// Normal of a polygon's plane by the right-hand rule over its first three corners:
// it points toward the side from which the corners run counter-clockwise.
inline std::array<float, 3> WindingNormal(const FbPrimitive& p) {
  const FbVertex &a = p.v[0], &b = p.v[1], &c = p.v[2];
  const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
  const float vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
  return {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
}

}  // namespace test_support
