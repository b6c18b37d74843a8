/*
 * Asks fontconfig for the best installed scalable outline font for a family name, weight and
 * slant. It reports the font's file and face index, any synthetic bold or slant matrix, and its
 * family names in lower case. ChooseFont runs one match and checks whether the requested name is
 * among the matched face's families. If it is not, and the name has a known substitute, it matches
 * again under that substitute. Each match creates and destroys its own fontconfig patterns, and a
 * failure throws std::runtime_error.
 */
#include "scene/text/FontMatch.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <stdexcept>

namespace scene {

namespace {

// Names of fonts that a Windows desktop always has, with the installed family
// closest in shape, used when fontconfig knows no alias of its own for them.
const char* KnownSubstitute(const std::string& lowerName) {
  if (lowerName == "verdana" || lowerName == "tahoma") return "DejaVu Sans";
  return nullptr;
}

// Builds the request, then applies the configuration's rules and then the defaults before
// matching; the caller owns and must destroy the returned match.
FcPattern* MatchPattern(const std::string& family, bool bold, bool italic) {
  if (!FcInit()) throw std::runtime_error("fontconfig could not be initialised");
  FcPattern* pattern = FcPatternCreate();
  // The name goes in as a plain family: parsing it would read ':' and '-' as syntax.
  if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) throw std::runtime_error("no font matches \"" + family + "\"");
  return match;
}

FontChoice MatchFont(const std::string& family, bool bold, bool italic) {
  FcPattern* match = MatchPattern(family, bold, italic);
  FontChoice choice;
  FcChar8* file = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
    choice.file = reinterpret_cast<const char*>(file);
  FcPatternGetInteger(match, FC_INDEX, 0, &choice.index);
  FcBool embolden = FcFalse;
  if (FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden) == FcResultMatch) choice.embolden = embolden;
  FcMatrix* matrix = nullptr;
  if (FcPatternGetMatrix(match, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix) {
    choice.hasMatrix = true;
    choice.xx = matrix->xx, choice.xy = matrix->xy, choice.yx = matrix->yx, choice.yy = matrix->yy;
  }
  FcChar8* name = nullptr;
  // Takes every family the match lists, in order, so that ChooseFont can look the requested name
  // up among them.
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
    choice.families.push_back(LowerCase(reinterpret_cast<const char*>(name)));
  FcPatternDestroy(match);
  // The file string was copied into choice before the match was destroyed, so the check still
  // holds after FcPatternDestroy.
  if (choice.file.empty()) throw std::runtime_error("fontconfig gave no file for the font \"" + family + "\"");
  return choice;
}

}  // namespace

// Only ASCII A to Z change; every other byte passes through unchanged.
std::string LowerCase(const std::string& s) {
  std::string r = s;
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

FontChoice ChooseFont(const std::string& family, bool bold, bool italic) {
  FontChoice choice = MatchFont(family, bold, italic);
  const std::string wanted = LowerCase(family);
  // For example, "Verdana" becomes "verdana"; if fontconfig answered with another family, the name
  // is not found, and the match is repeated as "DejaVu Sans".
  const bool exact = std::find(choice.families.begin(), choice.families.end(), wanted) != choice.families.end();
  if (!exact) {
    if (const char* substitute = KnownSubstitute(wanted)) return MatchFont(substitute, bold, italic);
  }
  return choice;
}

}  // namespace scene
