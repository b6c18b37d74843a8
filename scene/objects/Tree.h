#pragma once
// A procedural tree; hidden in this scene and never drawn, so it builds no
// branches. Of its settings only Seed does anything: preparing the tree when
// the definition is loaded reseeds the shared generator with it. The shape
// settings a definition may store for a tree are read and checked, and kept
// nowhere.
#include <string>

#include "scene/graph/CustomSceneObject.h"

namespace scene {

class TGLTree : public TGLCustomSceneObject {
 public:
  explicit TGLTree(std::string name);

  int Seed() const { return seed_; }
  void SetSeed(int v);

  void Loaded() override;

  struct Stored;

 private:
  friend struct StoredWrite;
  int seed_ = 0;
};

struct TGLTree::Stored {
  static constexpr auto Seed = Declare<OnChange::Shape>("Seed", &TGLTree::seed_, stored::Int{});
  static constexpr std::tuple kAll{&Seed};
  // The branch structure's settings: a tree that is drawn would build from them.
  static constexpr std::tuple kChecked{
      CheckedOnly{"Depth", stored::Int{}},           CheckedOnly{"BranchFacets", stored::Int{}},
      CheckedOnly{"LeafSize", stored::Float{}},      CheckedOnly{"BranchSize", stored::Float{}},
      CheckedOnly{"BranchNoise", stored::Float{}},   CheckedOnly{"BranchAngleBias", stored::Float{}},
      CheckedOnly{"BranchAngle", stored::Float{}},   CheckedOnly{"BranchTwist", stored::Float{}},
      CheckedOnly{"BranchRadius", stored::Float{}},  CheckedOnly{"LeafThreshold", stored::Float{}},
      CheckedOnly{"CentralLeader", stored::Bool{}},  CheckedOnly{"AutoCenter", stored::Bool{}}};
};

}  // namespace scene
