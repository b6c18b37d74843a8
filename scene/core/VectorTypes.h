#pragma once
// Vectors, colours and matrices of the scene: 32-bit floats throughout.
// Points carry w = 1, directions w = 0. Matrices use the row-vector
// convention: a point p maps to p * M, and row 3 holds the translation.
#include <cmath>

namespace scene {

struct TVector4f {
  float x = 0, y = 0, z = 0, w = 0;
  float& operator[](int i) { return (&x)[i]; }
  float operator[](int i) const { return (&x)[i]; }
  friend bool operator==(const TVector4f&, const TVector4f&) = default;
};

struct TColor4f {
  float r = 0, g = 0, b = 0, a = 1;
  const float* data() const { return &r; }
  friend bool operator==(const TColor4f&, const TColor4f&) = default;
};

struct TMatrix4f {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  static TMatrix4f Identity() { return {}; }
  const float* data() const { return &m[0][0]; }
  TVector4f Row(int i) const { return {m[i][0], m[i][1], m[i][2], m[i][3]}; }
  friend bool operator==(const TMatrix4f&, const TMatrix4f&) = default;
};

inline TVector4f Point(float x, float y, float z) { return {x, y, z, 1}; }
inline TVector4f Dir(float x, float y, float z) { return {x, y, z, 0}; }

// Cross product over x, y and z; w = 0.
inline TVector4f Cross(const TVector4f& a, const TVector4f& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}
inline float Dot3(const TVector4f& a, const TVector4f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float Length3(const TVector4f& a) { return std::sqrt(Dot3(a, a)); }
inline TVector4f Scaled3(const TVector4f& a, float s) { return {a.x * s, a.y * s, a.z * s, a.w}; }
inline TVector4f Add3(const TVector4f& a, const TVector4f& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w}; }
inline TVector4f Sub3(const TVector4f& a, const TVector4f& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w}; }
// Unit length over x, y and z; a zero vector stays zero. w is kept.
inline TVector4f Normalized3(const TVector4f& a) {
  const float len = Length3(a);
  if (len == 0) return a;
  const float inv = 1.0f / len;
  return {a.x * inv, a.y * inv, a.z * inv, a.w};
}

// Row-vector product: A * B applies A first, then B.
inline TMatrix4f Multiply(const TMatrix4f& a, const TMatrix4f& b) {
  TMatrix4f r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

// p * M for a point or direction p (w taken from p).
inline TVector4f Transform(const TVector4f& p, const TMatrix4f& m) {
  TVector4f r;
  for (int j = 0; j < 4; ++j) r[j] = p.x * m.m[0][j] + p.y * m.m[1][j] + p.z * m.m[2][j] + p.w * m.m[3][j];
  return r;
}

}  // namespace scene
