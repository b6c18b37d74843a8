#pragma once
// A stored property of the scene, declared once: the name the window
// definition stores it under, the field that holds it, how the definition
// writes its value, and what a change does. From that one declaration
//   - the setters write (Write below: validate, compare, store, then the
//     change step),
//   - the loader reads the definition (scene/loader walks each kind's table
//     of declarations and reads the value with the reader the tag names),
//   - the tests type their tables (a row per property).
// A declaration is constexpr data: a setter's write through it compiles to
// the compare, the store and the change step of a hand-written setter, with
// no lookup by name.
//
// Each owner (scene object, material, texture) declares its properties in a
// nested `struct Stored` (which may read its private fields) with a tuple
// `kAll` of pointers to them, and takes every write in
//   void AfterWrite(OnChange rule, bool changed);
// befriending StoredWrite.
#include <concepts>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "scene/core/ParameterChange.h"

namespace scene {

// What a write of a stored property does.
enum class OnChange {
  Nothing,    // a different value is stored; nothing else (read once loading ends)
  Frame,      // a different value is stored and asks for a new frame
  Shape,      // a different value is stored and marks what the owner builds from it
              // (a shape, a texture) for rebuilding, which asks for a new frame
  Glyphs,     // a different value is stored and the text needs another glyph set
  NormalMap,  // a different value is stored and asks for a new frame; it shapes the
              // texture (a rebuild) only while the normal-map format is chosen
  Transform,  // every write stores, the same value too, and marks the transformation changed
  Pitch,      // angle writes: turn Direction and Up about the axis (not while loading),
  Turn,       //   then store the normalised angle; the same value does nothing
  Roll,
};

// How the window definition writes a value (scene/loader reads it so).
namespace stored {
struct Float {};        // a number, as a 32-bit float
struct Int {};          // a number, as an int
struct Bool {};         // True or False
struct String {};       // 'quoted text'
struct Vector {};       // (x, y, z) or (x, y, z, w); w is 0 when left out
struct Vector4 {};      // (x, y, z, w)
struct Color {};        // (red, green, blue, alpha)
struct Size3 {};        // (x, y, z) into x, y and z of a vector
struct Picture {};      // @Name of an embedded picture record
struct ObjectName {};   // the name of another object of the scene
struct Any {};          // any value
// An identifier from a table of names.
template <class E, std::size_t N>
struct Ident {
  const std::pair<const char*, E> (&names)[N];
};
// A set [a, b] of names from a table, as bits.
template <std::size_t N>
struct Set {
  const std::pair<const char*, unsigned> (&names)[N];
};
}  // namespace stored

// A field one level down: (owner.*outer).*inner, e.g. a material's
// FrontProperties.Diffuse.
template <class Owner, class Mid, class T>
struct Nested {
  Mid Owner::*outer;
  T Mid::*inner;
};

template <class Owner, class T>
constexpr T& FieldOf(Owner& o, T Owner::*m) {
  return o.*m;
}
template <class Owner, class Mid, class T>
constexpr T& FieldOf(Owner& o, const Nested<Owner, Mid, T>& n) {
  return (o.*n.outer).*n.inner;
}
template <class Owner, class T>
constexpr const T& FieldOf(const Owner& o, T Owner::*m) {
  return o.*m;
}
template <class Owner, class Mid, class T>
constexpr const T& FieldOf(const Owner& o, const Nested<Owner, Mid, T>& n) {
  return (o.*n.outer).*n.inner;
}

template <OnChange Rule, class Owner, class T, class Field, class Reader>
struct StoredProperty {
  static constexpr OnChange kRule = Rule;
  using OwnerType = Owner;
  using Value = T;

  const char* name;  // as the definition stores it: "Slices", "Position.Coordinates"
  Field field;
  Reader reader;
  // Normalises a value in place; false refuses it (the field keeps its value).
  bool (*accept)(T&) = nullptr;
  // When set, the loader reports a value accept refuses as "<expected> was expected".
  const char* expected = nullptr;

  const T& Of(const Owner& o) const { return FieldOf(o, field); }
};

// Declares a property: Declare<OnChange::Shape>("Slices", &TGLCylinder::slices_, stored::Int{}).
template <OnChange Rule, class Owner, class T, class Reader>
constexpr auto Declare(const char* name, T Owner::*field, Reader reader, bool (*accept)(T&) = nullptr,
                       const char* expected = nullptr) {
  return StoredProperty<Rule, Owner, T, T Owner::*, Reader>{name, field, reader, accept, expected};
}
template <OnChange Rule, class Owner, class Mid, class T, class Reader>
constexpr auto Declare(const char* name, Nested<Owner, Mid, T> field, Reader reader, bool (*accept)(T&) = nullptr,
                       const char* expected = nullptr) {
  return StoredProperty<Rule, Owner, T, Nested<Owner, Mid, T>, Reader>{name, field, reader, accept, expected};
}

// The one write of a stored field. Owners befriend it.
struct StoredWrite {
  template <class Owner, class P>
  static bool Apply(Owner& owner, const P& p, typename P::Value v) {
    if (p.accept && !p.accept(v)) return false;
    auto& field = FieldOf(static_cast<typename P::OwnerType&>(owner), p.field);
    if constexpr (P::kRule == OnChange::Pitch || P::kRule == OnChange::Turn || P::kRule == OnChange::Roll) {
      return owner.RotateAngle(field, v, P::kRule);
    } else if constexpr (P::kRule == OnChange::Transform) {
      field = v;
      owner.AfterWrite(P::kRule, true);
      return true;
    } else if constexpr (!std::equality_comparable<typename P::Value>) {
      // A value that cannot be compared (a picture) counts as new.
      field = std::move(v);
      owner.AfterWrite(P::kRule, true);
      return true;
    } else {
      const bool changed = AssignIfChanged(field, v);
      owner.AfterWrite(P::kRule, changed);
      return changed;
    }
  }
};

// A stored name whose value is read and checked but kept nowhere: it shapes
// nothing this program draws.
template <class Reader>
struct CheckedOnly {
  const char* name;
  Reader reader;
};

// Writes v through the declaration p with its change rule; true when stored.
template <class Owner, class P>
inline bool Write(Owner& owner, const P& p, typename P::Value v) {
  return StoredWrite::Apply(owner, p, std::move(v));
}

// Calls f(declaration) for each declaration of a tuple of pointers, until f returns true.
template <class Tuple, class F>
constexpr bool AnyStored(const Tuple& all, F&& f) {
  return std::apply([&](const auto*... p) { return (f(*p) || ...); }, all);
}

}  // namespace scene
