#pragma once
// The toolkit's mouse and key events in the program's terms (interaction/Input.h):
// the one place where Qt's buttons, modifiers and keys are mapped.
#include <Qt>
#include <cstdint>
#include <optional>

#include "interaction/Input.h"

namespace app {

using interaction::TMouseButton;
using interaction::TShiftState;

// The keys and buttons held, from an event's modifiers and buttons (a key
// event carries no buttons).
TShiftState ShiftStateFrom(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);
// The pressed button; nothing for a button the view does not handle.
std::optional<TMouseButton> MouseButtonFrom(Qt::MouseButton button);
// The virtual-key code of a toolkit key; 0 for a key the key map does not know.
std::uint16_t VirtualKeyFrom(int qtKey);

}  // namespace app
