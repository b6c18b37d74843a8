/*
 * Builds the program's scene for tests from the compiled-in window definition, parsed a single
 * time and shared, with pictures resolved from the embedded assets.
 */
#include "tests/support/ProgramScene.h"

#include <stdexcept>

#include "app/definition/WindowDefinition.h"
#include "assets/Pictures.h"

namespace test_support {

const scene::DefNode& ProgramForm() {
  // A function-local static: parsed on the first call, with the same node returned on every later
  // call.
  static const scene::DefNode form = scene::ParseDefinition(app::kWindowDefinitionText);
  return form;
}

const scene::DefNode& ProgramComponent(const std::string& name) {
  const scene::DefNode* node = ProgramForm().FindChild(name);
  if (!node) throw std::runtime_error("the window definition has no " + name);
  return *node;
}

const scene::DefNode& ProgramSceneNode() { return ProgramComponent("GLScene1"); }
const scene::DefNode& ProgramViewNode() { return ProgramComponent("GLSceneViewer1"); }

// Each name is handed to assets::PictureRecord when the loader resolves it.
scene::PictureResolver ProgramPictures() {
  return [](const std::string& name) { return assets::PictureRecord(name); };
}

std::unique_ptr<scene::TGLScene> LoadProgramScene() { return scene::LoadScene(ProgramSceneNode(), ProgramPictures()); }

}  // namespace test_support
