/*
 * Builds the errors for unknown named values: ThrowUnknownValue joins owner, path and the stored
 * text, which StoredText rebuilds from the value's kind.
 */
#include "scene/definition/PropertyValues.h"

namespace scene {

namespace {

// Puts ", " between items: {"cySides", "cyTop"} gives "cySides, cyTop", and no items give "".
std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

}  // namespace

void ThrowUnknownValue(const std::string& owner, const std::string& path, const std::string& stored) {
  throw DefinitionError(owner + "." + path + ": unknown value '" + stored + "'");
}

std::string StoredText(const DefValue& value) {
  switch (value.kind) {
    case DefValue::Kind::Set:
      return "[" + Joined(value.items) + "]";
    case DefValue::Kind::List:
      return "(" + Joined(value.items) + ")";
    case DefValue::Kind::Picture:
      return "@" + value.text;
    default:
      return value.text;
  }
}

}  // namespace scene
