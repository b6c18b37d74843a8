#pragma once
// The styles a stored font names, as the bits of Font.Style, for the 3D text
// and the window's controls alike.
#include <utility>

namespace scene {

enum TFontStyle : unsigned { fsBold = 1u, fsItalic = 2u, fsUnderline = 4u, fsStrikeOut = 8u };
inline constexpr std::pair<const char*, unsigned> kFontStyles[] = {
    {"fsBold", fsBold}, {"fsItalic", fsItalic}, {"fsUnderline", fsUnderline}, {"fsStrikeOut", fsStrikeOut}};

}  // namespace scene
