#pragma once
// The program's own scene for tests and benchmarks, from the window definition
// compiled into the program (the same text the window is built from) and the
// embedded pictures: nothing is read from disk.
#include <memory>
#include <string>

#include "scene/definition/Definition.h"
#include "scene/graph/Scene.h"
#include "scene/loader/SceneLoader.h"

namespace test_support {

// The whole window definition, parsed once.
const scene::DefNode& ProgramForm();
// A component of the form by name; throws when there is none.
const scene::DefNode& ProgramComponent(const std::string& name);
// The scene, GLScene1.
const scene::DefNode& ProgramSceneNode();
// The view, GLSceneViewer1: its stored settings go to a buffer with
// scene::LoadViewSettings before the camera is bound, as the window does.
const scene::DefNode& ProgramViewNode();
// The embedded pictures by name, as the window resolves them.
scene::PictureResolver ProgramPictures();
// A fresh copy of the program's scene with its pictures.
std::unique_ptr<scene::TGLScene> LoadProgramScene();

}  // namespace test_support
