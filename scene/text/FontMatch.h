#pragma once
// Font matching: which font file fontconfig gives for a font name and style,
// with the synthetic bold or slant it asks for. Plain data, no FreeType and
// no OpenGL; any thread.
#include <string>
#include <vector>

namespace scene {

struct FontChoice {
  std::string file;
  int index = 0;                 // face index within the file
  bool embolden = false;         // fontconfig asks for a synthetic bold
  bool hasMatrix = false;        // ... or a synthetic slant, by this matrix
  double xx = 1, xy = 0, yx = 0, yy = 1;
  std::vector<std::string> families;  // of the matched face, lower case
};

// The font for the name and style: the named font, or for a name fontconfig
// has no alias for, the installed family closest to a well-known Windows face,
// or fontconfig's own substitute. Throws std::runtime_error when nothing usable
// is found.
FontChoice ChooseFont(const std::string& family, bool bold, bool italic);

// ASCII lower case: font names compare without regard to case.
std::string LowerCase(const std::string& s);

}  // namespace scene
