#pragma once
// Reading the named values of the window definition: enumeration names, sets
// of names and named colours, each looked up in a table of the names the
// property takes. The scene and the window read every named value here, so a
// name the table lacks is reported alike everywhere, as a DefinitionError
// "<owner>.<path>: unknown value '<name>'".
#include <cstddef>
#include <string>
#include <utility>

#include "scene/definition/Definition.h"

namespace scene {

// Throws the error for a value that is not one of the names the property takes.
[[noreturn]] void ThrowUnknownValue(const std::string& owner, const std::string& path, const std::string& stored);

// The value as the definition stores it, for an error message: a set or a
// list shows its members, a picture reference its name.
std::string StoredText(const DefValue& value);

// A stored identifier such as caCenter by its table.
template <class E, std::size_t N>
E IdentValue(const std::string& owner, const std::string& path, const DefValue& value,
             const std::pair<const char*, E> (&names)[N]) {
  if (value.kind == DefValue::Kind::Ident)
    for (const auto& [name, e] : names)
      if (value.text == name) return e;
  ThrowUnknownValue(owner, path, StoredText(value));
}

// A stored set of names such as [cySides, cyTop] as a bit mask.
template <std::size_t N>
unsigned NameSetBits(const std::string& owner, const std::string& path, const DefValue& value,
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
    if (!known) ThrowUnknownValue(owner, path, item);
  }
  return mask;
}

// A named colour as red, green and blue bytes.
struct ColorBytes {
  int red, green, blue;
};

// The colours a view's background can name.
inline constexpr std::pair<const char*, ColorBytes> kColorNames[] = {
    {"clBlack", {0, 0, 0}},         {"clNavy", {0, 0, 128}},        {"clGreen", {0, 128, 0}},
    {"clWhite", {255, 255, 255}},   {"clBtnFace", {240, 240, 240}}};

// The colours the window and its controls can name: the same, and the
// system's text colour.
inline constexpr std::pair<const char*, ColorBytes> kWindowColorNames[] = {
    {"clBlack", {0, 0, 0}},         {"clNavy", {0, 0, 128}},        {"clGreen", {0, 128, 0}},
    {"clWhite", {255, 255, 255}},   {"clBtnFace", {240, 240, 240}}, {"clWindowText", {0, 0, 0}}};

}  // namespace scene
