#pragma once
// The program's own scene, and scenes from a definition text, for the scene
// tree, drawing order, shape and stored-scene tests.
#include <memory>
#include <string>

#include "scene/definition/Definition.h"
#include "scene/graph/Scene.h"
#include "scene/loader/SceneLoader.h"
#include "tests/support/ProgramScene.h"

namespace test_support {

// A scene from a definition text ("object GLScene1: TGLScene ... end").
inline std::unique_ptr<scene::TGLScene> LoadSceneText(const std::string& text) {
  return scene::LoadScene(scene::ParseDefinition(text), test_support::ProgramPictures());
}

}  // namespace test_support
