/*
 * Declares the enums and bit sets for shape settings, and the name tables that map each stored
 * identifier to its value.
 */
#pragma once
// Settings shared by the shape kinds, and the names the definition stores them by.
#include <utility>

namespace scene {

enum TNormalDirection { ndInside, ndOutside };
enum TNormalSmoothing { nsFlat, nsSmooth, nsNone };
enum TCylinderAlignment { caCenter, caTop, caBottom };

// Sets of parts, one bit per member.
enum TCylinderPart : unsigned { cySides = 1u, cyBottom = 2u, cyTop = 4u };
using TCylinderParts = unsigned;
// All three bits: 1 | 2 | 4 = 7.
constexpr TCylinderParts kAllCylinderParts = cySides | cyBottom | cyTop;

enum TCubePart : unsigned { cpTop = 1u, cpBottom = 2u, cpFront = 4u, cpBack = 8u, cpLeft = 16u, cpRight = 32u };
using TCubeParts = unsigned;
// All six bits: 63.
constexpr TCubeParts kAllCubeParts = cpTop | cpBottom | cpFront | cpBack | cpLeft | cpRight;

enum TGLCameraInvarianceMode { cimNone, cimPosition, cimOrientation };

// The strings match the enumerator names exactly, with one entry per enumerator.
inline constexpr std::pair<const char*, TNormalDirection> kNormalDirections[] = {{"ndInside", ndInside},
                                                                                  {"ndOutside", ndOutside}};
inline constexpr std::pair<const char*, TNormalSmoothing> kNormalSmoothings[] = {
    {"nsFlat", nsFlat}, {"nsSmooth", nsSmooth}, {"nsNone", nsNone}};
inline constexpr std::pair<const char*, TCylinderAlignment> kCylinderAlignments[] = {
    {"caCenter", caCenter}, {"caTop", caTop}, {"caBottom", caBottom}};
// Each name maps to one bit, so a stored set of names combines into a TCylinderParts value, such
// as cySides | cyTop = 5.
inline constexpr std::pair<const char*, unsigned> kCylinderParts[] = {
    {"cySides", cySides}, {"cyBottom", cyBottom}, {"cyTop", cyTop}};
inline constexpr std::pair<const char*, TGLCameraInvarianceMode> kCamInvarianceModes[] = {
    {"cimNone", cimNone}, {"cimPosition", cimPosition}, {"cimOrientation", cimOrientation}};

}  // namespace scene
