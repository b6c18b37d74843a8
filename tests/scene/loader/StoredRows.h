#pragma once
// Rows of stored values typed by the properties' declarations: a row names an
// object, a declaration and the value the definition stores, so a value of
// the wrong type does not compile and a new property costs one row. The
// checker walks every declaration of the material and its texture: a value
// with a row must be the row's, every other one its fresh default, so a
// stored value the table lacks fails by name too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "assets/Pictures.h"
#include "scene/core/StoredProperty.h"
#include "scene/graph/Camera.h"
#include "scene/graph/LightSource.h"
#include "scene/graph/Material.h"
#include "scene/image/PictureData.h"
#include "scene/objects/Cube.h"
#include "scene/objects/Cylinder.h"
#include "scene/objects/DummyCube.h"
#include "scene/objects/SpaceText.h"
#include "scene/objects/Sphere.h"
#include "scene/objects/Sprite.h"
#include "scene/objects/Tree.h"

namespace stored_rows {

// Stored values have 7 significant digits; a typo changes one of them.
constexpr float kTol = 1e-6f;

inline bool Same(float a, float b) { return std::fabs(a - b) <= kTol; }
inline bool Same(const scene::TColor4f& a, const scene::TColor4f& b) {
  return Same(a.r, b.r) && Same(a.g, b.g) && Same(a.b, b.b) && Same(a.a, b.a);
}
inline bool Same(const scene::TVector4f& a, const scene::TVector4f& b) {
  return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z) && Same(a.w, b.w);
}
// An empty picture is the default; a row's picture is checked by its bytes.
inline bool Same(const scene::PictureData& a, const scene::PictureData& b) { return a.Empty() && b.Empty(); }
template <class T>
bool Same(const T& a, const T& b) {
  return a == b;
}

// A picture by the embedded record it was read from and its size.
struct PictureRecord {
  const char* record;
  int width, height;
};

// One stored value: the object, the declaration and what it must hold.
struct StoredRow {
  std::string object;
  const void* declaration;  // identity of the declaration
  std::function<void(scene::TGLBaseSceneObject&)> expect;
  // The bytes of the field in the object: a declaration of part of it (CubeWidth
  // of CubeSize) is covered by the row too.
  std::function<std::pair<const void*, std::size_t>(scene::TGLBaseSceneObject&)> field;
};

// The object, material or texture a declaration belongs to, reached from the object.
template <class P>
const typename P::OwnerType& OwnerOf(const scene::TGLBaseSceneObject& o) {
  using Owner = typename P::OwnerType;
  if constexpr (std::is_same_v<Owner, scene::TGLTexture>)
    return OwnerOf<std::remove_cvref_t<decltype(scene::TGLMaterial::Stored::BlendingMode)>>(o).Texture;
  else if constexpr (std::is_same_v<Owner, scene::TGLMaterial>)
    return *const_cast<scene::TGLBaseSceneObject&>(o).Material();
  else
    return dynamic_cast<const Owner&>(o);
}

// The stored path, as the definition writes it.
template <class P>
std::string PathOf(const P& p) {
  using Owner = typename P::OwnerType;
  if constexpr (std::is_same_v<Owner, scene::TGLTexture>) return std::string("Material.Texture.") + p.name;
  if constexpr (std::is_same_v<Owner, scene::TGLMaterial>) return std::string("Material.") + p.name;
  return p.name;
}

template <class P>
std::pair<const void*, std::size_t> FieldBytes(const P& p, const scene::TGLBaseSceneObject& o) {
  return {&p.Of(OwnerOf<P>(o)), sizeof(typename P::Value)};
}

template <class P>
StoredRow Row(std::string object, const P& p, typename P::Value want) {
  return {object, &p,
          [&p, want](scene::TGLBaseSceneObject& o) { EXPECT_TRUE(Same(p.Of(OwnerOf<P>(o)), want)) << PathOf(p); },
          [&p](scene::TGLBaseSceneObject& o) { return FieldBytes(p, o); }};
}

// The stored picture: the material holds the record's file, undecoded.
template <class P>
StoredRow Row(std::string object, const P& p, PictureRecord want) {
  return {object, &p, [&p, want](scene::TGLBaseSceneObject& o) {
            const scene::PictureData& image = p.Of(OwnerOf<P>(o));
            const std::span<const unsigned char> record = assets::PictureRecord(want.record);
            const std::span<const std::uint8_t> file = image.FileBytes();
            // The record: the class name's length and the name, a byte count, then the file.
            ASSERT_EQ(file.size() + 1 + image.ClassName().size() + 4, record.size()) << want.record;
            EXPECT_TRUE(std::equal(file.begin(), file.end(), record.end() - file.size())) << want.record;
            EXPECT_EQ(image.Width(), want.width) << want.record;
            EXPECT_EQ(image.Height(), want.height) << want.record;
            EXPECT_FALSE(image.DecodeAttempted()) << "nothing is decoded while loading";
          },
          [&p](scene::TGLBaseSceneObject& o) { return FieldBytes(p, o); }};
}

// Calls check(declaration) for every declaration of tables.
template <class F, class... Tables>
void ForEachDeclared(F&& check, const Tables&... tables) {
  (scene::AnyStored(tables, [&](const auto& p) {
     check(p);
     return false;
   }),
   ...);
}

// Every stored value of o: a row's value where the rows have one for it, else
// the value of fresh, a new object of the same kind.
template <class... Tables>
void ExpectStored(scene::TGLBaseSceneObject& o, scene::TGLBaseSceneObject& fresh, const std::vector<StoredRow>& rows,
                  const Tables&... tables) {
  SCOPED_TRACE(o.Name());
  ForEachDeclared(
      [&](const auto& p) {
        using P = std::remove_cvref_t<decltype(p)>;
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const StoredRow& r) {
          return r.object == o.Name() && r.declaration == &p;
        });
        if (row != rows.end()) return row->expect(o);
        const auto [at, size] = FieldBytes(p, o);
        const char* begin = static_cast<const char*>(at);
        for (const StoredRow& r : rows) {
          if (r.object != o.Name()) continue;
          const auto [rowAt, rowSize] = r.field(o);
          const char* rowBegin = static_cast<const char*>(rowAt);
          if (begin < rowBegin + rowSize && rowBegin < begin + size) return;  // the row covers it
        }
        EXPECT_TRUE(Same(p.Of(OwnerOf<P>(o)), p.Of(OwnerOf<P>(fresh)))) << PathOf(p) << " is not the default";
      },
      tables...);
}

// The tables of a kind and of the kinds it builds on.
template <class K>
void ExpectKind(K& o, const std::vector<StoredRow>& rows) {
  using B = scene::TGLBaseSceneObject;
  K fresh("fresh");
  if constexpr (std::is_base_of_v<scene::TGLCustomSceneObject, K>)
    ExpectStored(o, fresh, rows, K::Stored::kAll, scene::TGLMaterial::Stored::kAll, scene::TGLTexture::Stored::kAll,
                 B::Stored::kAll);
  else if constexpr (std::is_same_v<K, B>)
    ExpectStored(o, fresh, rows, B::Stored::kAll);
  else
    ExpectStored(o, fresh, rows, K::Stored::kAll, B::Stored::kAll);
}

// Calls f(typed) with the object as its own kind.
template <class F>
void AsItsKind(scene::TGLBaseSceneObject& o, F&& f) {
  using namespace scene;
  if (auto* k = dynamic_cast<TGLCylinder*>(&o)) return f(*k);
  if (auto* k = dynamic_cast<TGLCube*>(&o)) return f(*k);
  if (auto* k = dynamic_cast<TGLSprite*>(&o)) return f(*k);
  if (auto* k = dynamic_cast<TGLSpaceText*>(&o)) return f(*k);
  if (auto* k = dynamic_cast<TGLSphere*>(&o)) return f(*k);
  if (auto* k = dynamic_cast<TGLTree*>(&o)) return f(*k);
  if (auto* k = dynamic_cast<TGLDummyCube*>(&o)) return f(*k);
  if (auto* k = dynamic_cast<TGLLightSource*>(&o)) return f(*k);
  if (auto* k = dynamic_cast<TGLCamera*>(&o)) return f(*k);
  ADD_FAILURE() << o.Name() << " is of a kind the rows do not know";
}

// Every declared value of the object, by the declarations of its own kind and of those it builds on.
inline void ExpectEveryStoredValue(scene::TGLBaseSceneObject& o, const std::vector<StoredRow>& rows) {
  AsItsKind(o, [&](auto& k) { ExpectKind(k, rows); });
}

// The objects that have rows, in row order.
inline std::vector<std::string> ObjectsOf(const std::vector<StoredRow>& rows) {
  std::vector<std::string> names;
  for (const StoredRow& r : rows)
    if (std::find(names.begin(), names.end(), r.object) == names.end()) names.push_back(r.object);
  return names;
}

// Only the material's and the texture's settings of an object, for materials
// read on their own.
inline void ExpectMaterial(scene::TGLCustomSceneObject& o, const std::vector<StoredRow>& rows) {
  scene::TGLCustomSceneObject fresh("fresh");
  ExpectStored(o, fresh, rows, scene::TGLMaterial::Stored::kAll, scene::TGLTexture::Stored::kAll);
}

// The materials of the program's window definition, as stored: one table for
// the scene's loaded objects and for the materials read on their own.
inline const std::vector<StoredRow>& ProgramMaterials() {
  using M = scene::TGLMaterial::Stored;
  using T = scene::TGLTexture::Stored;
  using namespace scene;
  const PictureRecord blue{"ReelStripBlue", 1400, 70}, green{"ReelStripGreen", 1400, 70}, felt{"FeltPanel", 354, 290};
  const TColor4f panelEnv{0.8f, 0.196078f, 0.6f, 1};
  static const std::vector<StoredRow> rows = [&] {
    std::vector<StoredRow> r;
    // The reels: odd ones blue, even ones green, 2 and 3 blended.
    for (int k = 1; k <= 9; ++k) {
      const std::string reel = "GLCylinder" + std::to_string(k);
      r.push_back(Row(reel, T::Image, k % 2 ? blue : green));
      r.push_back(Row(reel, T::TextureMode, tmModulate));
      r.push_back(Row(reel, T::Disabled, false));
      if (k == 2 || k == 3) r.push_back(Row(reel, M::BlendingMode, bmTransparency));
    }
    r.insert(r.end(), {
        Row("panw", T::Image, felt),
        Row("panw", T::TextureMode, tmModulate),
        Row("panw", T::Disabled, false),
        Row("panw", T::EnvColor, panelEnv),
        Row("panw", M::FrontShininess, 64),
        Row("katw", T::Image, felt),
        Row("katw", T::Disabled, false),
        Row("katw", T::EnvColor, panelEnv),
        Row("pisw", T::Image, PictureRecord{"RockWall", 731, 298}),
        Row("pisw", T::Disabled, false),
        Row("pisw", T::EnvColor, panelEnv),
        Row("pisw", M::FrontShininess, 64),
        Row("pisw", M::FrontAmbient, {0.2f, 0.2f, 0.2f, 0.325f}),
        Row("GLSpaceText1", T::Image, PictureRecord{"WoodGrain", 200, 200}),
        Row("GLSpaceText1", T::Disabled, false),
        Row("GLSpaceText1", T::EnvColor, {0.498039f, 1, 0, 1}),
        Row("GLSpaceText1", M::BlendingMode, bmModulate),
        Row("GLSpaceText2", T::TextureMode, tmBlend),
        Row("GLSpaceText2", T::Disabled, false),
        Row("GLSpaceText2", T::EnvColor, {0, 0, 0, 1}),
        Row("GLSpaceText2", T::ImageBrightness, 5),
        Row("GLSpaceText2", T::NormalMapScale, 0.2f),
        Row("GLSpaceText2", M::BackDiffuse, {0.7f, 0.7f, 0.7f, 1}),
        Row("GLSphere1", T::Image, PictureRecord{"DragonPicture", 120, 110}),
        Row("GLSphere1", T::TextureMode, tmModulate),
        Row("GLSphere1", T::Disabled, false),
        Row("GLSprite1", T::Image, PictureRecord{"BannerPicture", 200, 40}),
        Row("GLSprite1", T::TextureMode, tmBlend),
        Row("GLSprite1", T::Disabled, false),
        Row("GLSprite1", T::EnvColor, {0, 0.502f, 1, 1}),
        Row("GLSprite1", T::FilteringQuality, tfAnisotropic),
    });
    return r;
  }();
  return rows;
}

}  // namespace stored_rows
