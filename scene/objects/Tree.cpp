#include "scene/objects/Tree.h"

#include "scene/core/ParameterChange.h"

#include "scene/core/SharedRandom.h"
#include "scene/definition/Definition.h"

namespace scene {

TGLTree::TGLTree(std::string name) : TGLCustomSceneObject(std::move(name)) {}

void TGLTree::Loaded() { SharedRandom().seed(static_cast<std::mt19937::result_type>(seed_)); }

void TGLTree::SetDepth(int v) {
  if (AssignIfChanged(depth_, v)) StructureChanged();
}
void TGLTree::SetBranchFacets(int v) {
  if (AssignIfChanged(branchFacets_, v)) StructureChanged();
}
void TGLTree::SetLeafSize(float v) {
  if (AssignIfChanged(leafSize_, v)) StructureChanged();
}
void TGLTree::SetBranchSize(float v) {
  if (AssignIfChanged(branchSize_, v)) StructureChanged();
}
void TGLTree::SetBranchNoise(float v) {
  if (AssignIfChanged(branchNoise_, v)) StructureChanged();
}
void TGLTree::SetBranchAngleBias(float v) {
  if (AssignIfChanged(branchAngleBias_, v)) StructureChanged();
}
void TGLTree::SetBranchAngle(float v) {
  if (AssignIfChanged(branchAngle_, v)) StructureChanged();
}
void TGLTree::SetBranchTwist(float v) {
  if (AssignIfChanged(branchTwist_, v)) StructureChanged();
}
void TGLTree::SetBranchRadius(float v) {
  if (AssignIfChanged(branchRadius_, v)) StructureChanged();
}
void TGLTree::SetLeafThreshold(float v) {
  if (AssignIfChanged(leafThreshold_, v)) StructureChanged();
}
void TGLTree::SetCentralLeader(bool v) {
  if (AssignIfChanged(centralLeader_, v)) StructureChanged();
}
void TGLTree::SetAutoCenter(bool v) {
  if (AssignIfChanged(autoCenter_, v)) StructureChanged();
}
void TGLTree::SetSeed(int v) {
  if (AssignIfChanged(seed_, v)) StructureChanged();
}

bool TGLTree::LoadProperty(const std::string& path, const DefValue& value, const PictureResolver& pictures) {
  if (path == "Depth")
    SetDepth(value.AsInt());
  else if (path == "BranchFacets")
    SetBranchFacets(value.AsInt());
  else if (path == "LeafSize")
    SetLeafSize(value.AsFloat());
  else if (path == "BranchSize")
    SetBranchSize(value.AsFloat());
  else if (path == "BranchNoise")
    SetBranchNoise(value.AsFloat());
  else if (path == "BranchAngleBias")
    SetBranchAngleBias(value.AsFloat());
  else if (path == "BranchAngle")
    SetBranchAngle(value.AsFloat());
  else if (path == "BranchTwist")
    SetBranchTwist(value.AsFloat());
  else if (path == "BranchRadius")
    SetBranchRadius(value.AsFloat());
  else if (path == "LeafThreshold")
    SetLeafThreshold(value.AsFloat());
  else if (path == "CentralLeader")
    SetCentralLeader(value.AsBool());
  else if (path == "AutoCenter")
    SetAutoCenter(value.AsBool());
  else if (path == "Seed")
    SetSeed(value.AsInt());
  else
    return TGLCustomSceneObject::LoadProperty(path, value, pictures);
  return true;
}

}  // namespace scene
