#pragma once
// The one "store only if changed" step of every setter: a setter validates or
// normalises its value, stores it with AssignIfChanged, and signals (marks its
// shape for rebuilding, notifies the views) only when the stored value really
// changed. An unchanged write costs nothing and asks for no frame.

namespace scene {

// Stores v in field when it differs; true when something changed.
template <class T>
[[nodiscard]] bool AssignIfChanged(T& field, const T& v) {
  if (field == v) return false;
  field = v;
  return true;
}

}  // namespace scene
