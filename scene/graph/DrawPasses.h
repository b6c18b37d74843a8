#pragma once
// How the scene's objects are drawn: the colour pass with its drawing order,
// and before it the depth-only pass of the blended occluders. An object
// takes part only through its hooks (Material, DrawShape, DrawDepthShape,
// Barycenter) and its placement; the passes hold the drawing state.
#include "scene/graph/SceneObject.h"

namespace scene {

struct RenderContext;

// Both passes over the scene's object tree, as a frame draws them.
void DrawScenePasses(TGLScene& scene, RenderContext& rc);

// The colour pass over a subtree, under the sorting and culling modes its
// ancestors hand it. Each object is drawn under its own transformation.
void DrawColourPass(TGLBaseSceneObject& root, RenderContext& rc, TGLObjectsSorting sorting,
                    TGLVisibilityCulling culling);

// A blended object whose colour still hides what lies behind it (see
// TGLMaterial::HidesWhatLiesBehind): its depth may be laid down before the
// colour pass, so that what it hides is never shaded.
bool IsBlendedOccluder(TGLBaseSceneObject& object, const RenderContext& rc);

}  // namespace scene
