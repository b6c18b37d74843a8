#pragma once
// The stored window definition: a tree of components, each with a name, a
// class and an ordered list of property values. The text form reads
//
//   object Form1: TForm1
//     Caption = 'quarlendemo - VeltranoLabs'
//     Anchors = [akRight]
//     Position.Coordinates = (0, -2, -1, 1)
//     Material.Texture.Image.Picture.Data = @ReelStripBlue
//     object Label1: TLabel
//       Left = 928
//     end
//   end
//
// Values are numbers, 'quoted strings' ('' is a quote), identifiers
// (True/False included), sets in brackets, number lists in parentheses and
// @name references to embedded picture records.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace scene {

struct DefValue {
  enum class Kind { Number, String, Ident, Set, List, Picture };
  Kind kind = Kind::Number;
  std::string text;                 // number text, string contents, identifier or picture name
  std::vector<std::string> items;   // set members, or list numbers as text

  double AsNumber() const;          // Number only; throws DefinitionError otherwise
  float AsFloat() const { return static_cast<float>(AsNumber()); }
  int AsInt() const;
  bool AsBool() const;              // Ident True/False
  std::vector<float> AsFloats() const;  // List of numbers
  bool HasMember(std::string_view m) const;  // Set
};

struct DefProperty {
  std::string path;   // dotted, e.g. "Material.Texture.TextureMode"
  DefValue value;
};

struct DefNode {
  std::string name;
  std::string className;
  std::vector<DefProperty> properties;  // in stored order
  std::vector<DefNode> children;        // in stored order

  const DefValue* Find(std::string_view path) const;  // last value stored for path, or null
  const DefNode* FindChild(std::string_view name) const;  // direct child by name
};

class DefinitionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses the text form; throws DefinitionError naming the line on bad input.
DefNode ParseDefinition(std::string_view text);

}  // namespace scene
