#pragma once
// What mouse and key events carry to the handlers, in the program's own terms:
// the button pressed, the set of keys and buttons held, and the virtual-key
// codes of the window's key map. The window maps the toolkit's events to these
// in one place (app/); everything below it sees only these values.
#include <cstdint>

namespace interaction {

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Keys and buttons held during a mouse or key event.
enum TShiftStateFlag : std::uint8_t {
  ssShift = 1 << 0,
  ssAlt = 1 << 1,
  ssCtrl = 1 << 2,
  ssLeft = 1 << 3,
  ssRight = 1 << 4,
  ssMiddle = 1 << 5,
};
using TShiftState = std::uint8_t;  // a set of TShiftStateFlag; 0: nothing held

// Virtual-key codes: the 16-bit key numbers the key map works with.
constexpr std::uint16_t VK_BACK = 8;
constexpr std::uint16_t VK_TAB = 9;
constexpr std::uint16_t VK_RETURN = 13;
constexpr std::uint16_t VK_SHIFT = 16;
constexpr std::uint16_t VK_CONTROL = 17;
constexpr std::uint16_t VK_MENU = 18;  // Alt
constexpr std::uint16_t VK_ESCAPE = 27;
constexpr std::uint16_t VK_SPACE = 32;
constexpr std::uint16_t VK_LEFT = 37;
constexpr std::uint16_t VK_UP = 38;
constexpr std::uint16_t VK_RIGHT = 39;
constexpr std::uint16_t VK_DOWN = 40;
constexpr std::uint16_t VK_F1 = 112;  // F1..F24 follow in order
// Digits and letters are their own upper-case ASCII codes ('0'..'9', 'A'..'Z').

}  // namespace interaction
