#include "scene/graph/SceneObject.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "scene/core/ParameterChange.h"
#include "scene/gl/RenderState.h"
#include "scene/graph/DrawPasses.h"
#include "scene/graph/Material.h"
#include "scene/graph/RenderContext.h"
#include "scene/graph/Scene.h"

namespace scene {

namespace {

// Below this length a cross product counts as parallel vectors and the fallback axes take over.
constexpr float kParallelEpsilon = 1e-5f;

bool IsAllZero(const TVector4f& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

// Right-handed rotation of v about the unit axis a by an angle whose cosine and sine are given.
// Worked in double: the stored vectors are floats and are renormalised right after, so only
// the rounding of the final store matters.
TVector4f RotateAbout(const TVector4f& v, const double a[3], double c, double s) {
  const double vx = v.x, vy = v.y, vz = v.z;
  const double dot = a[0] * vx + a[1] * vy + a[2] * vz;
  const double cx = a[1] * vz - a[2] * vy, cy = a[2] * vx - a[0] * vz, cz = a[0] * vy - a[1] * vx;
  const double k = dot * (1 - c);
  return {static_cast<float>(vx * c + cx * s + a[0] * k), static_cast<float>(vy * c + cy * s + a[1] * k),
          static_cast<float>(vz * c + cz * s + a[2] * k), v.w};
}

// Direction x Up with the fallback axes for a zero or parallel pair.
TVector4f CrossWithFallback(const TVector4f& direction, const TVector4f& up) {
  TVector4f v = Cross(direction, up);
  if (Length3(v) < kParallelEpsilon) {
    v = Cross(Dir(0, 0, 1), up);
    if (Length3(v) < kParallelEpsilon) v = Cross(Dir(1, 0, 0), up);
  }
  return v;
}


}  // namespace

float NormalizeAngle(float a) {
  // k is 1/360 rounded to a float (0.0027777778), the factor every stored angle is reduced with;
  // the product and the subtraction run in long double so that only the truncation and the
  // final store round, which keeps values such as 540 * k = 1.00000004 * 1.5 on the right side.
  const float k = 1.0f / 360.0f;
  const long double turns = std::trunc(static_cast<long double>(a) * static_cast<long double>(k));
  float r = static_cast<float>(static_cast<long double>(a) - turns * 360.0L);
  if (r > 180)
    r -= 360;
  else if (r < -180)
    r += 360;
  return r;
}

TGLBaseSceneObject::TGLBaseSceneObject(std::string name) : name_(std::move(name)) {}

TGLBaseSceneObject::~TGLBaseSceneObject() {
  // Children first, while this object (and its scene link) is still whole.
  children_.clear();
  if (scene_) scene_->ObjectDetached(this);
}

TGLBaseSceneObject* TGLBaseSceneObject::AddChild(std::unique_ptr<TGLBaseSceneObject> child) {
  TGLBaseSceneObject* c = child.get();
  c->parent_ = this;
  children_.push_back(std::move(child));
  c->MarkAbsoluteStale();
  if (scene_) c->SetScene(scene_);
  NotifyChange();
  return c;
}

bool TGLBaseSceneObject::Walk(TreeVisitor& visitor) {
  const WalkStep step = visitor.Enter(*this);
  if (step != WalkStep::Into) return step == WalkStep::Past;
  bool going = true;
  std::vector<TGLBaseSceneObject*> order;
  if (visitor.Order(*this, order)) {
    for (TGLBaseSceneObject* c : order)
      if (!(going = c->Walk(visitor))) break;
  } else {
    for (auto& c : children_)
      if (!(going = c->Walk(visitor))) break;
  }
  visitor.Leave(*this);
  return going;
}

bool TGLBaseSceneObject::Walk(const std::function<WalkStep(TGLBaseSceneObject&)>& enter) {
  struct Steps final : TreeVisitor {
    const std::function<WalkStep(TGLBaseSceneObject&)>& enter;
    explicit Steps(const std::function<WalkStep(TGLBaseSceneObject&)>& e) : enter(e) {}
    WalkStep Enter(TGLBaseSceneObject& o) override { return enter(o); }
  } steps(enter);
  return Walk(steps);
}

void TGLBaseSceneObject::ForEach(const std::function<void(TGLBaseSceneObject&)>& f) {
  Walk([&f](TGLBaseSceneObject& o) {
    f(o);
    return WalkStep::Into;
  });
}

TGLBaseSceneObject* TGLBaseSceneObject::FindChild(const std::string& name) {
  TGLBaseSceneObject* found = nullptr;
  Walk([&](TGLBaseSceneObject& o) {
    if (o.name_ != name) return WalkStep::Into;
    found = &o;
    return WalkStep::Stop;
  });
  return found;
}

void TGLBaseSceneObject::SetScene(TGLScene* s) {
  // A subtree already in the scene has all its objects there.
  Walk([s](TGLBaseSceneObject& o) {
    if (o.scene_ == s) return WalkStep::Past;
    o.scene_ = s;
    if (s) s->ObjectAttached(&o);
    return WalkStep::Into;
  });
}

bool TGLBaseSceneObject::IsLoading() const { return scene_ && scene_->IsLoading(); }

void TGLBaseSceneObject::NotifyChange() {
  if (scene_ && !scene_->IsLoading()) scene_->NotifyChange();
}

void TGLBaseSceneObject::MarkAbsoluteStale() {
  // A fresh absolute matrix implies fresh ones all the way up, so a stale object
  // already has a stale subtree and the walk goes past it.
  Walk([](TGLBaseSceneObject& o) {
    if (o.absoluteStale_) return WalkStep::Past;
    o.absoluteStale_ = true;
    return WalkStep::Into;
  });
}

void TGLBaseSceneObject::MarkTransformationChanged() {
  const bool wasClear = !transformationChanged_;
  transformationChanged_ = true;
  // The own absolute matrix depends on the local one, so it goes stale with the subtree.
  absoluteStale_ = false;
  MarkAbsoluteStale();
  // One signal per rebuild: further changes before the next draw are covered by the first,
  // and an object that is never drawn (mark never cleared) never asks for a frame.
  if (wasClear) NotifyChange();
}

// ---- placement ----

void TGLBaseSceneObject::SetPosition(const TVector4f& p) { Write(*this, Stored::Position, p); }

void TGLBaseSceneObject::SetPositionCoord(int index, float value) {
  if (index < 0 || index > 3) return;
  TVector4f p = position_;
  p[index] = value;
  Write(*this, Stored::Position, p);
}

void TGLBaseSceneObject::SetScale(const TVector4f& s) { Write(*this, Stored::Scale, s); }

void TGLBaseSceneObject::SetScaleCoord(int index, float value) {
  if (index < 0 || index > 3) return;
  TVector4f s = scale_;
  s[index] = value;
  Write(*this, Stored::Scale, s);
}

void TGLBaseSceneObject::SetDirection(const TVector4f& d) {
  if (IsAllZero(d)) return;
  TVector4f dir = Dir(d.x, d.y, d.z);
  // Components so small that their squares vanish give a zero length although not all are zero.
  if (Length3(dir) == 0) dir = Dir(0, 0, 1);
  direction_ = Normalized3(dir);
  const TVector4f v = CrossWithFallback(direction_, up_);
  up_ = Normalized3(Cross(v, direction_));
  up_.w = 0;
  MarkTransformationChanged();
}

void TGLBaseSceneObject::SetUp(const TVector4f& u) {
  if (IsAllZero(u)) return;
  TVector4f up = Dir(u.x, u.y, u.z);
  if (Length3(up) == 0) up = Dir(0, 1, 0);
  up_ = Normalized3(up);
  const TVector4f v = CrossWithFallback(direction_, up_);
  direction_ = Normalized3(Cross(up_, v));
  direction_.w = 0;
  MarkTransformationChanged();
}

// ---- angles ----

bool TGLBaseSceneObject::RotateAngle(float& stored, float value, OnChange axisKind) {
  if (value == stored) return false;
  if (!IsLoading()) {
    TVector4f axis;
    switch (axisKind) {
      case OnChange::Pitch: axis = Cross(direction_, up_); break;
      case OnChange::Turn: axis = up_; break;
      default: axis = direction_; break;
    }
    const double len = std::sqrt(double(axis.x) * axis.x + double(axis.y) * axis.y + double(axis.z) * axis.z);
    if (len > 0) {
      const double a[3] = {axis.x / len, axis.y / len, axis.z / len};
      // The difference of two stored floats in long double, turned into radians and
      // rounded to a float: the rotation is built from exactly that float angle.
      constexpr long double kDegToRad = 3.14159265358979323846264338327950288L / 180.0L;
      const float rad = static_cast<float>((static_cast<long double>(value) - stored) * kDegToRad);
      const double c = std::cos(double(rad)), s = std::sin(double(rad));
      up_ = Normalized3(RotateAbout(up_, a, c, s));
      direction_ = Normalized3(RotateAbout(direction_, a, c, s));
      MarkTransformationChanged();
    }
  }
  stored = NormalizeAngle(value);
  return true;
}

void TGLBaseSceneObject::SetPitchAngle(float v) { Write(*this, Stored::PitchAngle, v); }
void TGLBaseSceneObject::SetTurnAngle(float v) { Write(*this, Stored::TurnAngle, v); }
void TGLBaseSceneObject::SetRollAngle(float v) { Write(*this, Stored::RollAngle, v); }

// ---- settings ----

void TGLBaseSceneObject::SetVisible(bool v) { Write(*this, Stored::Visible, v); }
void TGLBaseSceneObject::SetShowAxes(bool v) { Write(*this, Stored::ShowAxes, v); }
void TGLBaseSceneObject::SetObjectsSorting(TGLObjectsSorting s) { Write(*this, Stored::ObjectsSorting, s); }
void TGLBaseSceneObject::SetVisibilityCulling(TGLVisibilityCulling c) { Write(*this, Stored::VisibilityCulling, c); }

void TGLBaseSceneObject::StructureChanged() {
  structureChanged_ = true;
  NotifyChange();
}

// ---- matrices ----

const TMatrix4f& TGLBaseSceneObject::LocalMatrix() {
  if (transformationChanged_) {
    // Rows as they stand: nothing is renormalised here, so loaded vectors keep their residues.
    const TVector4f left = Cross(up_, direction_);
    local_.m[0][0] = left.x * scale_.x;
    local_.m[0][1] = left.y * scale_.x;
    local_.m[0][2] = left.z * scale_.x;
    local_.m[0][3] = 0;
    local_.m[1][0] = up_.x * scale_.y;
    local_.m[1][1] = up_.y * scale_.y;
    local_.m[1][2] = up_.z * scale_.y;
    local_.m[1][3] = 0;
    local_.m[2][0] = direction_.x * scale_.z;
    local_.m[2][1] = direction_.y * scale_.z;
    local_.m[2][2] = direction_.z * scale_.z;
    local_.m[2][3] = 0;
    local_.m[3][0] = position_.x;
    local_.m[3][1] = position_.y;
    local_.m[3][2] = position_.z;
    local_.m[3][3] = 1;
    transformationChanged_ = false;
  }
  return local_;
}

const TMatrix4f& TGLBaseSceneObject::AbsoluteMatrix() {
  if (absoluteStale_ || transformationChanged_) {
    const TMatrix4f& m = LocalMatrix();
    absolute_ = parent_ ? Multiply(m, parent_->AbsoluteMatrix()) : m;
    absoluteStale_ = false;
  }
  return absolute_;
}

TVector4f TGLBaseSceneObject::AbsolutePosition() { return AbsoluteMatrix().Row(3); }

TVector4f TGLBaseSceneObject::Barycenter() { return AbsolutePosition(); }

bool TGLBaseSceneObject::IsBlended() {
  TGLMaterial* m = Material();
  return m && m->IsBlended();
}

// ---- drawing ----

void TGLBaseSceneObject::DrawShape(RenderContext&) {}

void TGLBaseSceneObject::DrawDepthShape(RenderContext& rc) { DrawShape(rc); }

void TGLBaseSceneObject::Render(RenderContext& rc) {
  const TGLScene* s = scene_;
  DrawColourPass(*this, rc, s ? s->ObjectsSorting() : osRenderBlendedLast, s ? s->VisibilityCulling() : vcNone);
}

// ---- loading ----

void TGLBaseSceneObject::Loaded() {}

}  // namespace scene
