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

#include "scene/core/VectorTypes.h"

namespace scene {

class TGLScene;
class TGLMaterial;
struct RenderContext;
struct DefValue;

enum TGLObjectsSorting { osInherited, osNone, osRenderFarthestFirst, osRenderBlendedLast, osRenderNearestFirst };
enum TGLVisibilityCulling { vcInherited, vcNone, vcObjectBased, vcHierarchical };

// Resolves a stored "@Name" picture reference to its picture record bytes.
using PictureResolver = std::function<std::span<const unsigned char>(const std::string& name)>;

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

  // Applies one stored property of the window definition; returns false when unknown.
  virtual bool LoadProperty(const std::string& path, const DefValue& value, const PictureResolver& pictures);
  // Called for every object once the whole definition is loaded.
  virtual void Loaded();

 protected:
  // Signals a scene change to the scene's views (nothing while loading or detached).
  void NotifyChange();
  bool IsLoading() const;

 private:
  friend class TGLScene;
  void MarkTransformationChanged();
  void MarkAbsoluteStale();
  void RotateAngle(float& stored, float value, int axisKind);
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

// Normalises an angle in degrees to [-180, 180]: r = a - trunc(a * k) * 360 with
// k = 1/360 as a 32-bit float and the product in extended precision.
float NormalizeAngle(float a);

}  // namespace scene
