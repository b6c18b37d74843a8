#pragma once
// Reading enumeration and set values of the window definition by their stored names.
#include <string>
#include <utility>

#include "scene/definition/Definition.h"

namespace scene {

template <class E, std::size_t N>
E IdentValue(const std::string& owner, const std::string& path, const DefValue& value,
             const std::pair<const char*, E> (&names)[N]) {
  if (value.kind == DefValue::Kind::Ident)
    for (const auto& [name, e] : names)
      if (value.text == name) return e;
  throw DefinitionError(owner + "." + path + ": unknown value '" + value.text + "'");
}

// A stored set such as [cySides, cyTop] as a bit mask.
template <std::size_t N>
unsigned SetValue(const std::string& owner, const std::string& path, const DefValue& value,
                  const std::pair<const char*, unsigned> (&names)[N]) {
  if (value.kind != DefValue::Kind::Set) throw DefinitionError(owner + "." + path + ": a set was expected");
  unsigned mask = 0;
  for (const std::string& item : value.items) {
    bool known = false;
    for (const auto& [name, bit] : names)
      if (item == name) {
        mask |= bit;
        known = true;
      }
    if (!known) throw DefinitionError(owner + "." + path + ": unknown set member '" + item + "'");
  }
  return mask;
}


}  // namespace scene
