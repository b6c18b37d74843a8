#pragma once
// A node of the scene tree: placement, the three angle properties, visibility,
// the ordering settings of its children, and lazily rebuilt local and
// absolute matrices.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "scene/core/StoredProperty.h"
#include "scene/core/VectorTypes.h"

namespace scene {

class TGLScene;
class TGLMaterial;
struct RenderContext;

enum TGLObjectsSorting { osInherited, osNone, osRenderFarthestFirst, osRenderBlendedLast, osRenderNearestFirst };
enum TGLVisibilityCulling { vcInherited, vcNone, vcObjectBased, vcHierarchical };

// What a walk over the tree does after arriving at an object: go Into its
// children, go on Past them, or Stop the whole walk.
enum class WalkStep { Into, Past, Stop };

class TGLBaseSceneObject;

// One pass over a subtree (see TGLBaseSceneObject::Walk).
class TreeVisitor {
 public:
  virtual ~TreeVisitor() = default;
  // Arrival at an object, before its children.
  virtual WalkStep Enter(TGLBaseSceneObject& object) = 0;
  // The object's children are done; called for every object entered with Into.
  virtual void Leave(TGLBaseSceneObject&) {}
  // Fills `order` with the children to visit, in visiting order, and returns
  // true; false (the default) visits every child in stored order.
  virtual bool Order(TGLBaseSceneObject&, std::vector<TGLBaseSceneObject*>& /*order*/) { return false; }
};

class TGLBaseSceneObject {
 public:
  explicit TGLBaseSceneObject(std::string name);
  virtual ~TGLBaseSceneObject();
  TGLBaseSceneObject(const TGLBaseSceneObject&) = delete;
  TGLBaseSceneObject& operator=(const TGLBaseSceneObject&) = delete;

  const std::string& Name() const { return name_; }
  TGLBaseSceneObject* Parent() const { return parent_; }
  TGLScene* Scene() const { return scene_; }
  const std::vector<std::unique_ptr<TGLBaseSceneObject>>& Children() const { return children_; }
  // Appends a child (stored order is drawing's base order) and returns it.
  TGLBaseSceneObject* AddChild(std::unique_ptr<TGLBaseSceneObject> child);
  // Finds an object by name in this subtree (this object included), or null.
  TGLBaseSceneObject* FindChild(const std::string& name);

  // The one walk over the tree: drawing, the depth-only pass, searches and the
  // scene's bookkeeping all go through it. Visits this object, then depth first
  // the subtree of each child, every object before its children. Returns false
  // when the visitor stopped the walk (its Leave calls still run on the way out).
  bool Walk(TreeVisitor& visitor);
  // The same walk with one function deciding each step.
  bool Walk(const std::function<WalkStep(TGLBaseSceneObject&)>& enter);
  // Calls f for every object of this subtree, hidden ones included.
  void ForEach(const std::function<void(TGLBaseSceneObject&)>& f);

  // Placement. Position and Scale writes always store and mark the transformation changed.
  const TVector4f& Position() const { return position_; }
  void SetPosition(const TVector4f& p);
  void SetPositionCoord(int index, float value);
  const TVector4f& Direction() const { return direction_; }
  void SetDirection(const TVector4f& d);  // all-zero ignored; else normalised with Up kept at right angles
  const TVector4f& Up() const { return up_; }
  void SetUp(const TVector4f& u);
  const TVector4f& Scale() const { return scale_; }
  void SetScale(const TVector4f& s);
  void SetScaleCoord(int index, float value);
  TVector4f LeftVector() const { return Cross(up_, direction_); }

  float PitchAngle() const { return pitch_; }
  float TurnAngle() const { return turn_; }
  float RollAngle() const { return roll_; }
  void SetPitchAngle(float v);
  void SetTurnAngle(float v);
  void SetRollAngle(float v);

  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  bool ShowAxes() const { return showAxes_; }
  void SetShowAxes(bool v);
  TGLObjectsSorting ObjectsSorting() const { return sorting_; }
  void SetObjectsSorting(TGLObjectsSorting s);
  TGLVisibilityCulling VisibilityCulling() const { return culling_; }
  void SetVisibilityCulling(TGLVisibilityCulling c);

  // Matrices (row-vector convention), rebuilt on demand.
  const TMatrix4f& LocalMatrix();
  const TMatrix4f& AbsoluteMatrix();
  TVector4f AbsolutePosition();
  // Where sorting measures the distance to the camera from.
  virtual TVector4f Barycenter();

  bool TransformationChangedMark() const { return transformationChanged_; }
  bool StructureChangedMark() const { return structureChanged_; }
  // A kind-specific parameter changed: mark the cached shape for rebuilding and signal.
  void StructureChanged();
  void ClearStructureChanged() { structureChanged_ = false; }

  // The material this object is drawn with, or null (roots, lights, dummy cubes).
  virtual TGLMaterial* Material() { return nullptr; }
  bool IsBlended();

  // Draws this object and its subtree (transform, axes, material, shape,
  // children) in one colour pass (see DrawPasses.h).
  void Render(RenderContext& rc);
  // The object's own shape in its local frame (material already applied).
  virtual void DrawShape(RenderContext& rc);
  // The shape for the depth-only pass: by default the shape itself. An object
  // whose colour pass leaves the depth buffer alone, or lets what lies behind
  // show through, draws nothing here.
  virtual void DrawDepthShape(RenderContext& rc);

  // Hands back what the object keeps in the OpenGL context (display lists) to
  // that context, which deletes it at its next frame or as it ends. No OpenGL
  // call. The next draw records afresh.
  virtual void ReleaseGLResources() {}

  // Called for every object once the whole definition is loaded.
  virtual void Loaded();

  // The stored properties (StoredProperty.h), defined below the class.
  struct Stored;

 protected:
  friend struct StoredWrite;
  // Signals a scene change to the scene's views (nothing while loading or detached).
  void NotifyChange();
  bool IsLoading() const;
  // Every write of a stored property ends here with its declared rule.
  void AfterWrite(OnChange rule, bool changed) {
    if (rule == OnChange::Transform)
      MarkTransformationChanged();
    else if (!changed)
      return;
    else if (rule == OnChange::Frame)
      NotifyChange();
    else if (rule == OnChange::Shape)
      StructureChanged();
  }
  // The angle writes (OnChange::Pitch, Turn, Roll): the same value does
  // nothing; otherwise Up and Direction turn about the axis (not while
  // loading) and the normalised value is stored.
  bool RotateAngle(float& stored, float value, OnChange axis);

 private:
  friend class TGLScene;
  void MarkTransformationChanged();
  void MarkAbsoluteStale();
  void SetScene(TGLScene* s);

  std::string name_;
  TGLBaseSceneObject* parent_ = nullptr;
  TGLScene* scene_ = nullptr;
  std::vector<std::unique_ptr<TGLBaseSceneObject>> children_;
  TVector4f position_{0, 0, 0, 1};
  TVector4f direction_{0, 0, 1, 0};
  TVector4f up_{0, 1, 0, 0};
  TVector4f scale_{1, 1, 1, 0};
  float pitch_ = 0, turn_ = 0, roll_ = 0;
  bool visible_ = true;
  bool showAxes_ = false;
  TGLObjectsSorting sorting_ = osInherited;
  TGLVisibilityCulling culling_ = vcInherited;
  TMatrix4f local_;
  TMatrix4f absolute_;
  bool transformationChanged_ = true;
  bool structureChanged_ = true;
  bool absoluteStale_ = true;
};

inline constexpr std::pair<const char*, TGLObjectsSorting> kObjectsSortings[] = {
    {"osInherited", osInherited},
    {"osNone", osNone},
    {"osRenderFarthestFirst", osRenderFarthestFirst},
    {"osRenderBlendedLast", osRenderBlendedLast},
    {"osRenderNearestFirst", osRenderNearestFirst}};
inline constexpr std::pair<const char*, TGLVisibilityCulling> kVisibilityCullings[] = {
    {"vcInherited", vcInherited},
    {"vcNone", vcNone},
    {"vcObjectBased", vcObjectBased},
    {"vcHierarchical", vcHierarchical}};

// Placement, angles, visibility and the children's ordering settings. Stored
// vectors are taken exactly as stored (the Transform rule stores every write):
// the definition already holds consistent orientations, and correcting them
// would move the loaded objects off their recorded place. SetDirection and
// SetUp are the correcting writes for everything after loading.
struct TGLBaseSceneObject::Stored {
  using O = TGLBaseSceneObject;
  static constexpr auto Position = Declare<OnChange::Transform>("Position.Coordinates", &O::position_, stored::Vector{});
  static constexpr auto Direction =
      Declare<OnChange::Transform>("Direction.Coordinates", &O::direction_, stored::Vector{});
  static constexpr auto Up = Declare<OnChange::Transform>("Up.Coordinates", &O::up_, stored::Vector{});
  static constexpr auto Scale = Declare<OnChange::Transform>("Scale.Coordinates", &O::scale_, stored::Vector{});
  static constexpr auto PitchAngle = Declare<OnChange::Pitch>("PitchAngle", &O::pitch_, stored::Float{});
  static constexpr auto TurnAngle = Declare<OnChange::Turn>("TurnAngle", &O::turn_, stored::Float{});
  static constexpr auto RollAngle = Declare<OnChange::Roll>("RollAngle", &O::roll_, stored::Float{});
  static constexpr auto Visible = Declare<OnChange::Frame>("Visible", &O::visible_, stored::Bool{});
  static constexpr auto ShowAxes = Declare<OnChange::Frame>("ShowAxes", &O::showAxes_, stored::Bool{});
  static constexpr auto ObjectsSorting =
      Declare<OnChange::Frame>("ObjectsSorting", &O::sorting_, stored::Ident{kObjectsSortings});
  static constexpr auto VisibilityCulling =
      Declare<OnChange::Frame>("VisibilityCulling", &O::culling_, stored::Ident{kVisibilityCullings});
  static constexpr std::tuple kAll{&Position,  &Direction, &Up,       &Scale,          &PitchAngle,       &TurnAngle,
                                   &RollAngle, &Visible,   &ShowAxes, &ObjectsSorting, &VisibilityCulling};
};

// Normalises an angle in degrees to [-180, 180]: r = a - trunc(a * k) * 360 with
// k = 1/360 as a 32-bit float and the product in extended precision.
float NormalizeAngle(float a);

}  // namespace scene
