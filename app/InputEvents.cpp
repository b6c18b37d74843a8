/*
 * Translates Qt's modifiers, mouse buttons and key codes into the interaction layer's shift
 * states, button values and virtual keys, each by a lookup with no state of its own.
 */
#include "app/InputEvents.h"

namespace app {

// Each modifier and each held button sets its own bit, so Shift held with the left and right
// buttons gives ssShift|ssLeft|ssRight; a key event passes no buttons and gets modifier bits only.
TShiftState ShiftStateFrom(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  TShiftState s = 0;
  if (modifiers & Qt::ShiftModifier) s |= interaction::ssShift;
  if (modifiers & Qt::AltModifier) s |= interaction::ssAlt;
  if (modifiers & Qt::ControlModifier) s |= interaction::ssCtrl;
  if (buttons & Qt::LeftButton) s |= interaction::ssLeft;
  if (buttons & Qt::RightButton) s |= interaction::ssRight;
  if (buttons & Qt::MiddleButton) s |= interaction::ssMiddle;
  return s;
}

// A side button or any other extra button gives nothing, so ViewMousePress reports no press for
// it.
std::optional<TMouseButton> MouseButtonFrom(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return interaction::mbLeft;
    case Qt::RightButton: return interaction::mbRight;
    case Qt::MiddleButton: return interaction::mbMiddle;
    default: return std::nullopt;
  }
}

std::uint16_t VirtualKeyFrom(int k) {
  using namespace interaction;
  switch (k) {
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    // The keypad's Enter and Return both become VK_RETURN, and Backtab (Shift+Tab) becomes VK_TAB.
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    default:
      // Qt's codes for digits and letters are their ASCII codes, as the virtual keys' are.
      if ((k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z)) return static_cast<std::uint16_t>(k);
      // Qt numbers F1 to F24 in sequence, so the offset maps them: F5 gives VK_F1 + 4.
      if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return static_cast<std::uint16_t>(VK_F1 + (k - Qt::Key_F1));
      return 0;
  }
}

}  // namespace app
