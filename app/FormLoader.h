#pragma once
// Builds TForm1 from its stored definition: creates each component by class
// in definition order, applies its stored properties, binds its events by
// handler name and resolves references between components. Each component
// class has its own builder. A damaged definition throws DefinitionError; a
// name a property does not take reads "<component>.<path>: unknown value '<name>'",
// as in the scene.
#include "scene/definition/Definition.h"

namespace app {

class TForm1;

class FormLoader {
 public:
  static void Load(TForm1& form, const scene::DefNode& definition);
};

// The window definition compiled into the program.
const scene::DefNode& WindowDefinition();

}  // namespace app
