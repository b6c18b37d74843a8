#include "scene/objects/Cube.h"

#include <GL/gl.h>

#include "scene/core/ParameterChange.h"
#include "scene/definition/Definition.h"
#include "scene/definition/PropertyValues.h"

namespace scene {

namespace {

constexpr std::pair<const char*, TNormalDirection> kNormalDirections[] = {{"ndInside", ndInside},
                                                                           {"ndOutside", ndOutside}};
constexpr std::pair<const char*, unsigned> kParts[] = {{"cpTop", cpTop},   {"cpBottom", cpBottom},
                                                       {"cpFront", cpFront}, {"cpBack", cpBack},
                                                       {"cpLeft", cpLeft}, {"cpRight", cpRight}};

// One corner: texture coordinate first, then the vertex it belongs to.
inline void Corner(float s, float t, float x, float y, float z) {
  glTexCoord2f(s, t);
  glVertex3f(x, y, z);
}

}  // namespace

TGLCube::TGLCube(std::string name) : TGLCustomSceneObject(std::move(name)) {}

void TGLCube::SetCubeWidth(float v) {
  if (AssignIfChanged(width_, v)) StructureChanged();
}
void TGLCube::SetCubeHeight(float v) {
  if (AssignIfChanged(height_, v)) StructureChanged();
}
void TGLCube::SetCubeDepth(float v) {
  if (AssignIfChanged(depth_, v)) StructureChanged();
}
void TGLCube::SetParts(TCubeParts v) {
  v &= kAllCubeParts;
  if (AssignIfChanged(parts_, v)) StructureChanged();
}
void TGLCube::SetNormalDirection(TNormalDirection v) {
  if (AssignIfChanged(normalDirection_, v)) StructureChanged();
}

void TGLCube::DrawShape(RenderContext&) {
  const float w = width_ * 0.5f, h = height_ * 0.5f, d = depth_ * 0.5f;
  // Inside-out boxes flip only the normals; the corners keep their order.
  const float n = normalDirection_ == ndOutside ? 1.0f : -1.0f;
  glBegin(GL_QUADS);
  if (parts_ & cpFront) {
    glNormal3f(0, 0, n);
    Corner(1, 1, w, h, d);
    Corner(0, 1, -w, h, d);
    Corner(0, 0, -w, -h, d);
    Corner(1, 0, w, -h, d);
  }
  if (parts_ & cpBack) {
    glNormal3f(0, 0, -n);
    Corner(0, 1, w, h, -d);
    Corner(0, 0, w, -h, -d);
    Corner(1, 0, -w, -h, -d);
    Corner(1, 1, -w, h, -d);
  }
  if (parts_ & cpLeft) {
    glNormal3f(-n, 0, 0);
    Corner(1, 1, -w, h, d);
    Corner(0, 1, -w, h, -d);
    Corner(0, 0, -w, -h, -d);
    Corner(1, 0, -w, -h, d);
  }
  if (parts_ & cpRight) {
    glNormal3f(n, 0, 0);
    Corner(0, 1, w, h, d);
    Corner(0, 0, w, -h, d);
    Corner(1, 0, w, -h, -d);
    Corner(1, 1, w, h, -d);
  }
  if (parts_ & cpTop) {
    glNormal3f(0, n, 0);
    Corner(0, 1, -w, h, -d);
    Corner(0, 0, -w, h, d);
    Corner(1, 0, w, h, d);
    Corner(1, 1, w, h, -d);
  }
  if (parts_ & cpBottom) {
    glNormal3f(0, -n, 0);
    Corner(0, 0, -w, -h, -d);
    Corner(1, 0, w, -h, -d);
    Corner(1, 1, w, -h, d);
    Corner(0, 1, -w, -h, d);
  }
  glEnd();
}

bool TGLCube::LoadProperty(const std::string& path, const DefValue& value, const PictureResolver& pictures) {
  const std::string& n = Name();
  if (path == "CubeSize") {
    const std::vector<float> f = value.AsFloats();
    if (f.size() != 3) throw DefinitionError(n + "." + path + ": width, height and depth expected");
    SetCubeWidth(f[0]);
    SetCubeHeight(f[1]);
    SetCubeDepth(f[2]);
  } else if (path == "CubeWidth") {
    SetCubeWidth(value.AsFloat());
  } else if (path == "CubeHeight") {
    SetCubeHeight(value.AsFloat());
  } else if (path == "CubeDepth") {
    SetCubeDepth(value.AsFloat());
  } else if (path == "Parts") {
    SetParts(SetValue(n, path, value, kParts));
  } else if (path == "NormalDirection") {
    SetNormalDirection(IdentValue(n, path, value, kNormalDirections));
  } else {
    return TGLCustomSceneObject::LoadProperty(path, value, pictures);
  }
  return true;
}

}  // namespace scene
