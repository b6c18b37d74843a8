/*
 * Creates a tree whose Loaded step reseeds the shared generator from the stored seed.
 */
#include "scene/objects/Tree.h"

#include "scene/core/SharedRandom.h"

namespace scene {

TGLTree::TGLTree(std::string name) : TGLCustomSceneObject(std::move(name)) {}

void TGLTree::Loaded() { SharedRandom().seed(static_cast<std::mt19937::result_type>(seed_)); }

void TGLTree::SetSeed(int v) { Write(*this, Stored::Seed, v); }

}  // namespace scene
