#pragma once
// Setters of kind parameters store a value only when it differs, and only
// then mark the shape for rebuilding: an unchanged write costs nothing.

namespace scene {

// Stores v in field when it differs; true when something changed.
template <class T>
bool AssignIfChanged(T& field, const T& v) {
  if (field == v) return false;
  field = v;
  return true;
}

}  // namespace scene
