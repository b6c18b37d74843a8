#pragma once
// A procedural tree; hidden in this scene, so only its settings are kept and nothing is drawn.
#include <string>

#include "scene/graph/CustomSceneObject.h"

namespace scene {

class TGLTree : public TGLCustomSceneObject {
 public:
  explicit TGLTree(std::string name);

  int Depth() const { return depth_; }
  void SetDepth(int v);
  int BranchFacets() const { return branchFacets_; }
  void SetBranchFacets(int v);
  float LeafSize() const { return leafSize_; }
  void SetLeafSize(float v);
  float BranchSize() const { return branchSize_; }
  void SetBranchSize(float v);
  float BranchNoise() const { return branchNoise_; }
  void SetBranchNoise(float v);
  float BranchAngleBias() const { return branchAngleBias_; }
  void SetBranchAngleBias(float v);
  float BranchAngle() const { return branchAngle_; }
  void SetBranchAngle(float v);
  float BranchTwist() const { return branchTwist_; }
  void SetBranchTwist(float v);
  float BranchRadius() const { return branchRadius_; }
  void SetBranchRadius(float v);
  float LeafThreshold() const { return leafThreshold_; }
  void SetLeafThreshold(float v);
  bool CentralLeader() const { return centralLeader_; }
  void SetCentralLeader(bool v);
  bool AutoCenter() const { return autoCenter_; }
  void SetAutoCenter(bool v);
  int Seed() const { return seed_; }
  void SetSeed(int v);

  bool LoadProperty(const std::string& path, const DefValue& value, const PictureResolver& pictures) override;
  // Preparing the tree when the definition is loaded reseeds the shared
  // generator with Seed (its branches themselves are never built: the tree is
  // not drawn in this program).
  void Loaded() override;

 private:
  int depth_ = 7, branchFacets_ = 6;
  float leafSize_ = 0.1f, branchSize_ = 1, branchNoise_ = 0.7f, branchAngleBias_ = 0.6f, branchAngle_ = 0.4f,
        branchTwist_ = 45, branchRadius_ = 0.12f, leafThreshold_ = 0.02f;
  bool centralLeader_ = false, autoCenter_ = false;
  int seed_ = 0;
};

}  // namespace scene
