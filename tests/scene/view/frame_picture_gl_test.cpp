// What shapes the picture of the program's scene, read back from OpenGL after
// real frames: the textures as built (filters, mipmaps, sizes), the banner's
// blend of its lit colour with azure by its picture.
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "scene/graph/Camera.h"
#include "scene/graph/CustomSceneObject.h"
#include "scene/graph/LightSource.h"
#include "scene/graph/Material.h"
#include "scene/graph/Texture.h"
#include "scene/loader/SceneLoader.h"
#include "scene/objects/Sprite.h"
#include "scene/view/SceneBuffer.h"
#include "tests/support/OffscreenViewSurface.h"

#ifndef GL_GENERATE_MIPMAP_SGIS
#define GL_GENERATE_MIPMAP_SGIS 0x8191
#endif
#ifndef GL_TEXTURE_MAX_ANISOTROPY_EXT
#define GL_TEXTURE_MAX_ANISOTROPY_EXT 0x84FE
#endif

namespace {

using test_support::ProgramView;

scene::TGLCustomSceneObject* Drawn(scene::TGLScene& scene, const std::string& name) {
  return dynamic_cast<scene::TGLCustomSceneObject*>(scene.FindObject(name));
}

GLint TexParameter(GLenum what) {
  GLint v = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, what, &v);
  return v;
}

GLint LevelParameter(int level, GLenum what) {
  GLint v = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, level, what, &v);
  return v;
}

// The textures the first frame built, as OpenGL holds them.
TEST_F(ProgramView, TexturesOfTheFirstFrameAsBuilt) {
  ASSERT_TRUE(buffer.Render());
  surface.gl.MakeCurrent();
  const scene::TextureCaps caps = scene::TextureCaps::Query();
  ASSERT_GE(caps.maxTextureSize, 2048);
  const struct {
    const char* name;
    int width, height;
    float anisotropy;
  } kTextures[] = {
      {"GLCylinder1", 2048, 128, 1}, {"GLCylinder2", 2048, 128, 1}, {"GLCylinder3", 2048, 128, 1},
      {"GLCylinder4", 2048, 128, 1}, {"GLCylinder5", 2048, 128, 1}, {"GLCylinder6", 2048, 128, 1},
      {"GLCylinder7", 2048, 128, 1}, {"GLCylinder8", 2048, 128, 1}, {"GLCylinder9", 2048, 128, 1},
      {"panw", 512, 512, 1},         {"katw", 512, 512, 1},         {"pisw", 1024, 512, 1},
      {"GLSprite1", 256, 64, 2},
  };
  for (const auto& t : kTextures) {
    SCOPED_TRACE(t.name);
    scene::TGLCustomSceneObject* o = Drawn(*scene, t.name);
    ASSERT_NE(o, nullptr);
    const GLuint name = o->GetMaterial().Texture.Handle();
    ASSERT_NE(name, 0u) << "no texture built";
    glBindTexture(GL_TEXTURE_2D, name);
    EXPECT_EQ(TexParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(TexParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(TexParameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(TexParameter(GL_TEXTURE_WRAP_T), GL_REPEAT);
    EXPECT_EQ(LevelParameter(0, GL_TEXTURE_WIDTH), t.width);
    EXPECT_EQ(LevelParameter(0, GL_TEXTURE_HEIGHT), t.height);
    EXPECT_EQ(LevelParameter(0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8);
    // Every level down to 1 x 1 is there, made by the program, not by OpenGL.
    EXPECT_EQ(TexParameter(GL_GENERATE_MIPMAP_SGIS), GL_FALSE);
    int last = 0;
    for (int w = t.width, h = t.height; w > 1 || h > 1; w = std::max(w / 2, 1), h = std::max(h / 2, 1)) ++last;
    EXPECT_EQ(LevelParameter(1, GL_TEXTURE_WIDTH), t.width / 2);
    EXPECT_EQ(LevelParameter(last, GL_TEXTURE_WIDTH), 1);
    EXPECT_EQ(LevelParameter(last, GL_TEXTURE_HEIGHT), 1);
    if (caps.anisotropic) {
      GLfloat a = 0;
      glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &a);
      EXPECT_EQ(a, t.anisotropy);
    }
  }
  // The address line's texture has a name and its parameters but no image;
  // the hidden objects' textures are never built.
  const GLuint text = Drawn(*scene, "GLSpaceText2")->GetMaterial().Texture.Handle();
  ASSERT_NE(text, 0u);
  glBindTexture(GL_TEXTURE_2D, text);
  EXPECT_EQ(TexParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
  EXPECT_EQ(LevelParameter(0, GL_TEXTURE_WIDTH), 0);
  EXPECT_EQ(Drawn(*scene, "GLSpaceText1")->GetMaterial().Texture.Handle(), 0u);
  EXPECT_EQ(Drawn(*scene, "GLSphere1")->GetMaterial().Texture.Handle(), 0u);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// One object of the program's scene alone in a small view, seen head-on from
// the cabinet's front (its Direction, 12.5 degrees right of +Z) at the given
// distance, with its stored material.
class OneObject : public testing::Test {
 protected:
  static constexpr int kW = 400, kH = 300;

  OneObject() : surface(kW, kH), scene(test_support::LoadProgramScene()), buffer(&surface) {}

  void Show(const std::string& name, float distance) {
    ASSERT_TRUE(surface.gl.ok()) << "no offscreen OpenGL";
    object = scene->FindObject(name);
    ASSERT_NE(object, nullptr);
    for (auto& child : scene->FindObject("Objects")->Children()) child->SetVisible(child.get() == object);
    camera = dynamic_cast<scene::TGLCamera*>(scene->FindObject("GLCamera1"));
    const scene::TVector4f at = object->AbsolutePosition();
    const scene::TVector4f front = scene->FindObject("Objects")->Direction();
    camera->SetPosition(scene::Point(at.x + distance * front.x, at.y + distance * front.y, at.z + distance * front.z));
    camera->SetTargetObject(object);
    buffer.Resize(kW, kH);
    scene::LoadViewSettings(test_support::ProgramViewNode(), buffer);
    buffer.SetCamera(camera);
  }

  // One frame as RGB bytes, bottom row first.
  std::vector<std::uint8_t> Frame() {
    EXPECT_TRUE(buffer.Render()) << buffer.LastError();
    surface.gl.MakeCurrent();
    const std::vector<std::uint8_t> rgba = surface.gl.ReadPixels();
    std::vector<std::uint8_t> rgb;
    for (std::size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    return rgb;
  }

  test_support::OffscreenViewSurface surface;
  std::unique_ptr<scene::TGLScene> scene;
  scene::TGLSceneBuffer buffer;
  scene::TGLBaseSceneObject* object = nullptr;
  scene::TGLCamera* camera = nullptr;
};

// GL_BLEND: the banner shows Cf (1 - Ct) + Cc Ct per channel, its lit colour Cf
// where the picture is dark and the azure EnvColor Cc = (0, 0.502, 1) where it
// is bright. With both lights off the lit colour is the material's ambient 0.2
// under the view's white ambient light; the picture's texels Ct are seen by
// drawing the same frame with the texture replacing the colour.
TEST_F(OneObject, BannerMixesItsLitColourWithAzureByItsPicture) {
  Show("GLSprite1", 4);
  object->SetShowAxes(false);
  dynamic_cast<scene::TGLLightSource*>(scene->FindObject("GLLightSource1"))->SetShining(false);
  const std::vector<std::uint8_t> shown = Frame();
  auto& texture = dynamic_cast<scene::TGLSprite*>(object)->GetMaterial().Texture;
  ASSERT_EQ(texture.TextureMode(), scene::tmBlend);
  texture.SetTextureMode(scene::tmReplace);
  const std::vector<std::uint8_t> texels = Frame();

  // The banner is 2.2 x 1.2 wide under the stretch of Objects: about 370 x 200
  // pixels at this distance. The box below lies well inside it.
  const float cf = 0.2f, cc[3] = {0, 0.502f, 1};
  int worst = 0, bright = 0;
  std::uint8_t lowest = 255, highest = 0;
  for (int y = kH / 2 - 80; y < kH / 2 + 80; ++y)
    for (int x = kW / 2 - 160; x < kW / 2 + 160; ++x)
      for (int c = 0; c < 3; ++c) {
        const std::size_t i = (std::size_t(y) * kW + x) * 3 + c;
        const float ct = texels[i] / 255.0f;
        const float want = (cf * (1 - ct) + cc[c] * ct) * 255;
        worst = std::max(worst, int(std::lround(std::fabs(shown[i] - want))));
        lowest = std::min(lowest, texels[i]);
        highest = std::max(highest, texels[i]);
        if (c == 2 && ct > 0.9f) ++bright;
      }
  EXPECT_LE(worst, 3);
  // The picture is really there: dark and bright texels, some of them showing azure.
  EXPECT_LT(lowest, 40);
  EXPECT_GT(highest, 220);
  EXPECT_GT(bright, 100);
}

}  // namespace
