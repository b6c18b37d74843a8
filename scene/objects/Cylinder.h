/*
 * Holds a closed cylinder's shape settings and replays them from a display list. Each setter hands
 * its value to Write with the matching Stored declaration, and every declaration uses the Shape
 * change rule, so a change marks the shape to be recorded again at the next draw. DrawShape
 * records through BuildShape into list_ and then calls the list; ReleaseGLResources drops the
 * list, so the following draw records again.
 */
#pragma once
// A closed cylinder around the local Y axis made of GLU quadrics; the reels.
#include <string>

#include "scene/gl/DisplayListCache.h"
#include "scene/graph/CustomSceneObject.h"
#include "scene/objects/ShapeTypes.h"

namespace scene {

class TGLCylinder : public TGLCustomSceneObject {
 public:
  explicit TGLCylinder(std::string name);

  float TopRadius() const { return topRadius_; }
  void SetTopRadius(float v);
  float BottomRadius() const { return bottomRadius_; }
  void SetBottomRadius(float v);
  float Height() const { return height_; }
  void SetHeight(float v);
  int Slices() const { return slices_; }
  void SetSlices(int v);
  int Stacks() const { return stacks_; }
  void SetStacks(int v);
  int Loops() const { return loops_; }
  void SetLoops(int v);  // below 1 is refused
  TCylinderParts Parts() const { return parts_; }
  // Bits outside the three known parts are dropped, not refused: 11 (sides, bottom and 8) is
  // stored as 3, and 8 alone becomes 0, meaning no parts.
  void SetParts(TCylinderParts v);
  TCylinderAlignment Alignment() const { return alignment_; }
  void SetAlignment(TCylinderAlignment v);
  TNormalSmoothing Normals() const { return normals_; }
  void SetNormals(TNormalSmoothing v);
  TNormalDirection NormalDirection() const { return normalDirection_; }
  void SetNormalDirection(TNormalDirection v);

  // Replays the recorded quadrics, recording them first when there are none or a parameter changed.
  void DrawShape(RenderContext& rc) override;
  void ReleaseGLResources() override { list_.Release(); }

  // How many times the shape has been recorded (a rebuild costs a new recording).
  int ShapeRecordings() const { return list_.Recordings(); }

  // One declaration per stored setting: its stored name, the member it writes, the kind of value
  // and, for Loops and Parts, a check that may refuse or adjust the value first.
  struct Stored;

 private:
  friend struct StoredWrite;
  void BuildShape() const;

  float topRadius_ = 0.5f, bottomRadius_ = 0.5f, height_ = 1;
  int slices_ = 16, stacks_ = 4, loops_ = 1;
  TCylinderParts parts_ = kAllCylinderParts;
  TCylinderAlignment alignment_ = caCenter;
  TNormalSmoothing normals_ = nsSmooth;
  TNormalDirection normalDirection_ = ndOutside;
  DisplayListCache list_;
};

struct TGLCylinder::Stored {
  using C = TGLCylinder;
  // Refuses rather than clamps: 0 or -2 fail the check, so Loops keeps its current value.
  static bool AtLeastOne(int& v) { return v >= 1; }
  static bool KnownParts(TCylinderParts& v) {
    v &= kAllCylinderParts;
    return true;
  }
  static constexpr auto TopRadius = Declare<OnChange::Shape>("TopRadius", &C::topRadius_, stored::Float{});
  static constexpr auto BottomRadius = Declare<OnChange::Shape>("BottomRadius", &C::bottomRadius_, stored::Float{});
  static constexpr auto Height = Declare<OnChange::Shape>("Height", &C::height_, stored::Float{});
  static constexpr auto Slices = Declare<OnChange::Shape>("Slices", &C::slices_, stored::Int{});
  static constexpr auto Stacks = Declare<OnChange::Shape>("Stacks", &C::stacks_, stored::Int{});
  static constexpr auto Loops = Declare<OnChange::Shape>("Loops", &C::loops_, stored::Int{}, &AtLeastOne);
  static constexpr auto Parts =
      Declare<OnChange::Shape>("Parts", &C::parts_, stored::Set{kCylinderParts}, &KnownParts);
  static constexpr auto Alignment =
      Declare<OnChange::Shape>("Alignment", &C::alignment_, stored::Ident{kCylinderAlignments});
  static constexpr auto Normals = Declare<OnChange::Shape>("Normals", &C::normals_, stored::Ident{kNormalSmoothings});
  static constexpr auto NormalDirection =
      Declare<OnChange::Shape>("NormalDirection", &C::normalDirection_, stored::Ident{kNormalDirections});
  static constexpr std::tuple kAll{&TopRadius, &BottomRadius, &Height,    &Slices,  &Stacks,
                                   &Loops,     &Parts,        &Alignment, &Normals, &NormalDirection};
};

}  // namespace scene
