// Materials: the OpenGL state that applying one sets, how textured materials
// look under the lights, and that steady frames of them repeat no state OpenGL
// already has.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>
#include <vector>

#include "scene/core/ErrorReport.h"
#include "scene/gl/RenderState.h"
#include "scene/graph/Material.h"
#include "scene/graph/RenderContext.h"
#include "tests/support/OffscreenGL.h"
#include "tests/support/OffscreenViewSurface.h"
#include "tests/support/PictureBytes.h"
#include "tests/support/ProgramScene.h"
#include "tests/support/ReportedErrors.h"

namespace {

using test_support::Rgb;
using scene::TColor4f;
using scene::TGLMaterial;

using test_support::ReportedErrors;

// ---- Blending for the drawing order ----

TEST(Material, IsBlendedForTransparencyAdditiveAndModulate) {
  // Each blending mode paired with what IsBlended should report: only transparency, additive and
  // modulate count as blended, while opaque and both alpha-test modes do not.
  const std::pair<scene::TBlendingMode, bool> cases[] = {
      {scene::bmOpaque, false},      {scene::bmTransparency, true},  {scene::bmAdditive, true},
      {scene::bmAlphaTest50, false}, {scene::bmAlphaTest100, false}, {scene::bmModulate, true}};
  for (const auto& [mode, blended] : cases) {
    // A fresh material per mode, so nothing set for an earlier case carries into the next.
    TGLMaterial m;
    m.SetBlendingMode(mode);
    EXPECT_EQ(m.IsBlended(), blended) << "mode " << mode;
  }
}

// ---- Applying materials ----

class MaterialGL : public testing::Test {
 protected:
  // The fixture stops if no offscreen context exists. The orthographic projection spans -1..1 in x
  // and y, so the quad at ±0.8 covers the middle of the 32×32 target, and the -10..10 depth range
  // keeps z = 0 inside it.
  void SetUp() override {
    ASSERT_TRUE(gl.ok()) << "no offscreen OpenGL context";
    glViewport(0, 0, gl.width(), gl.height());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  // The test's textures are gone by now; their names go while the context is current.
  void TearDown() override { state.DeleteReleasedNames(); }

  // The view's lighting: white ambient light model and a white light 0
  // shining straight onto the quad (from far away, so evenly).
  void SetLights(bool on) {
    // Lighting and light 0's on/off state go through the render-state record so it tracks them.
    // Position and diffuse are sent with plain glLightfv while the model-view matrix is still the
    // identity from SetUp. A w of 0 makes light 0 a direction along +z, so every point of the quad
    // gets the same full diffuse term.
    state.Enable(GL_LIGHTING);
    state.SetLightModelAmbient({1, 1, 1, 1});
    const GLfloat position[] = {0, 0, 1, 0};
    const GLfloat white[] = {1, 1, 1, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    // Only light 0 is toggled: lighting and the white light-model ambient stay on, so "off" still
    // leaves an ambient term of 0.2 of the material.
    state.SetEnabled(GL_LIGHT0, on);
  }

  // One frame: clear to navy, then the quad (facing +z, normal +z) with the material.
  std::vector<std::uint8_t> DrawFrame(TGLMaterial& m) {
    // The clear bypasses the state record. Navy (0, 0, 0.5) reads back as (0, 0, 128), which tells
    // background from quad.
    glClearColor(0, 0, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Material application happens between BeginFrame and EndFrame. Depth test and culling are
    // enabled every frame so steady frames find them already on.
    state.BeginFrame();
    state.Enable(GL_DEPTH_TEST);
    state.Enable(GL_CULL_FACE);
    DrawQuad(m);
    state.EndFrame();
    // The whole framebuffer is returned so two frames can be compared byte for byte.
    return gl.ReadPixels();
  }

  void DrawQuad(TGLMaterial& m) {
    // State changes are not allowed between glBegin and glEnd, so the material is applied before
    // and unapplied after. Texture coordinates 0..1 map the whole picture onto the quad.
    ApplyMaterial(m, rc);
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    glTexCoord2f(0, 0);
    glVertex3f(-0.8f, -0.8f, 0);
    glTexCoord2f(1, 0);
    glVertex3f(0.8f, -0.8f, 0);
    glTexCoord2f(1, 1);
    glVertex3f(0.8f, 0.8f, 0);
    glTexCoord2f(0, 1);
    glVertex3f(-0.8f, 0.8f, 0);
    glEnd();
    UnapplyMaterial(m, rc);
  }

  // Pixel (16, 16) lies inside the quad's ±0.8 square, so it reads the material's colour and not
  // the background.
  Rgb Centre() {
    std::uint8_t p[4];
    gl.Pixel(gl.width() / 2, gl.height() / 2, p);
    return {p[0], p[1], p[2]};
  }

  // A material textured with a plain colour picture.
  static void Texture(TGLMaterial& m, Rgb colour, scene::TGLTextureMode mode) {
    // An 8×8 one-colour 24-bit bitmap, wrapped as a "TBitmap" record and decoded, so any sampled
    // texel gives the same colour. SetDisabled(false) is needed: a texture left disabled turns
    // texturing off instead.
    m.Texture.SetImage(scene::ReadPictureData(
        test_support::Record("TBitmap", test_support::Bmp24(8, 8, [&](int, int) { return colour; })), "test"));
    m.Texture.SetTextureMode(mode);
    m.Texture.SetDisabled(false);
  }

  GLint GetInt(GLenum what) {
    GLint v = 0;
    glGetIntegerv(what, &v);
    return v;
  }

  test_support::OffscreenGL gl{32, 32};
  scene::RenderState state;
  // The eye position (0, 0, 10) is given as a point with w = 1.
  scene::RenderContext rc{state, {0, 0, 10, 1}, 100, true};
};

// Per mode: whether GL_BLEND goes on, whether the blend factors are set and to which, and the
// alpha test's function and reference. For example, bmAlphaTest50 keeps blending off and tests
// GL_GEQUAL 0.5, discarding fragments with alpha below one half.
TEST_F(MaterialGL, BlendingAndAlphaTestPerMode) {
  struct Case {
    scene::TBlendingMode mode;
    bool blend;
    bool setsBlendFunc;
    GLenum src, dst;
    bool alphaTest;
    GLenum func;
    float ref;
  };
  const Case cases[] = {
      {scene::bmOpaque, false, false, 0, 0, false, GL_GREATER, 0},
      {scene::bmTransparency, true, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, true, GL_GREATER, 0},
      {scene::bmAdditive, true, true, GL_SRC_ALPHA, GL_ONE, true, GL_GREATER, 0},
      {scene::bmAlphaTest50, false, false, 0, 0, true, GL_GEQUAL, 0.5f},
      {scene::bmAlphaTest100, false, false, 0, 0, true, GL_GEQUAL, 1.0f},
      {scene::bmModulate, true, true, GL_DST_COLOR, GL_ZERO, true, GL_GREATER, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // EndFrame sets the standing alpha function, GL_GREATER with 0, which UnapplyMaterial must
    // return to.
    state.EndFrame();  // the standing alpha function
    // GL_ONE, GL_ONE acts as a marker: modes that do not blend must leave GL_BLEND_SRC and
    // GL_BLEND_DST reading GL_ONE.
    state.SetBlendFunc(GL_ONE, GL_ONE);
    TGLMaterial m;
    m.SetBlendingMode(c.mode);
    ApplyMaterial(m, rc);
    EXPECT_EQ(glIsEnabled(GL_BLEND), c.blend);
    EXPECT_EQ(glIsEnabled(GL_ALPHA_TEST), c.alphaTest);
    EXPECT_EQ(GLenum(GetInt(GL_BLEND_SRC)), c.setsBlendFunc ? c.src : GL_ONE) << "left as it was unless blending";
    EXPECT_EQ(GLenum(GetInt(GL_BLEND_DST)), c.setsBlendFunc ? c.dst : GL_ONE);
    GLfloat ref = -1;
    glGetFloatv(GL_ALPHA_TEST_REF, &ref);
    EXPECT_EQ(GLenum(GetInt(GL_ALPHA_TEST_FUNC)), c.func);
    EXPECT_EQ(ref, c.ref);
    UnapplyMaterial(m, rc);
    glGetFloatv(GL_ALPHA_TEST_REF, &ref);
    EXPECT_EQ(GLenum(GetInt(GL_ALPHA_TEST_FUNC)), GLenum(GL_GREATER)) << "back to the standing function";
    EXPECT_EQ(ref, 0.0f);
    EXPECT_EQ(glIsEnabled(GL_BLEND), c.blend) << "blending is left for the next material";
    // After every case the record must agree with the actual OpenGL state.
    EXPECT_TRUE(state.Verify().empty());
  }
}

// fcBufferDefault follows the view's culling flag, fcCull always culls and fcNoCull never does.
// When culling is on, the back properties are not sent, so the back diffuse reads OpenGL's default
// 0.8 and the back polygon mode stays GL_FILL.
TEST_F(MaterialGL, CullingAndBackFacesFollowFaceCullingAndTheView) {
  struct Case {
    scene::TGLFaceCulling culling;
    bool viewCulls;
    bool cull;  // and back properties not sent
  };
  const Case cases[] = {{scene::fcBufferDefault, true, true}, {scene::fcBufferDefault, false, false},
                        {scene::fcCull, false, true},         {scene::fcCull, true, true},
                        {scene::fcNoCull, true, false},       {scene::fcNoCull, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "culling " << c.culling << " view culls " << c.viewCulls);
    // Lighting is on, so the front diffuse is sent as a lit material value, unlike the unlit case
    // below.
    state.Enable(GL_LIGHTING);
    state.BeginFrame();
    rc.viewCulls = c.viewCulls;
    TGLMaterial m;
    m.SetFaceCulling(c.culling);
    // Back diffuse 0.7 and line mode differ from the defaults 0.8 and fill, so the checks can tell
    // whether they were sent.
    scene::Write(m, scene::TGLMaterial::Stored::BackDiffuse, {0.7f, 0.7f, 0.7f, 1});
    scene::Write(m, scene::TGLMaterial::Stored::BackPolygonMode, scene::pmLines);
    scene::Write(m, scene::TGLMaterial::Stored::FrontDiffuse, {0.1f, 0.2f, 0.3f, 1});
    ApplyMaterial(m, rc);
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE), c.cull);
    GLfloat front[4], back[4];
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, front);
    glGetMaterialfv(GL_BACK, GL_DIFFUSE, back);
    EXPECT_EQ(front[1], 0.2f);
    EXPECT_EQ(back[0], c.cull ? 0.8f : 0.7f);
    GLint modes[2];
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_FILL);
    EXPECT_EQ(modes[1], c.cull ? GL_FILL : GL_LINE);
    UnapplyMaterial(m, rc);
  }
}

// With lighting off, the front diffuse, alpha included, becomes the current colour, and the front
// material keeps its default. The back diffuse is still sent because the view does not cull and
// default culling follows it.
TEST_F(MaterialGL, UnlitMaterialSendsItsDiffuseAsTheColourAndBackFacesStayLit) {
  state.Disable(GL_LIGHTING);
  state.BeginFrame();
  rc.viewCulls = false;
  TGLMaterial m;
  scene::Write(m, scene::TGLMaterial::Stored::FrontDiffuse, {0.25f, 0.5f, 0.75f, 0.5f});
  scene::Write(m, scene::TGLMaterial::Stored::BackDiffuse, {0.7f, 0.7f, 0.7f, 1});
  ApplyMaterial(m, rc);
  GLfloat colour[4], front[4], back[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  glGetMaterialfv(GL_FRONT, GL_DIFFUSE, front);
  glGetMaterialfv(GL_BACK, GL_DIFFUSE, back);
  EXPECT_EQ(colour[2], 0.75f);
  EXPECT_EQ(colour[3], 0.5f);
  EXPECT_EQ(front[0], 0.8f) << "no lit values for the front while unlit";
  EXPECT_EQ(back[0], 0.7f);
  UnapplyMaterial(m, rc);
}

// moNoLighting and moIgnoreFog switch lighting and fog off only between Apply and Unapply.
TEST_F(MaterialGL, NoLightingAndIgnoreFogHoldOnlyForTheObject) {
  state.Enable(GL_LIGHTING);
  state.Enable(GL_FOG);
  TGLMaterial m;
  scene::TMaterialOptions options;
  options.Include(scene::moNoLighting);
  options.Include(scene::moIgnoreFog);
  m.SetMaterialOptions(options);
  ApplyMaterial(m, rc);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_FOG));
  UnapplyMaterial(m, rc);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_TRUE(glIsEnabled(GL_FOG));

  // Already off: nothing to give back.
  state.Disable(GL_FOG);
  ApplyMaterial(m, rc);
  UnapplyMaterial(m, rc);
  EXPECT_FALSE(glIsEnabled(GL_FOG));
}

// A textured material turns texturing on, binds its own handle and sets the environment mode and
// colour. UnapplyMaterial turns texturing off again.
TEST_F(MaterialGL, TexturingOnForTheObjectOnlyAndUntouchedTexturesLeaveItAlone) {
  TGLMaterial textured;
  Texture(textured, {10, 20, 30}, scene::tmModulate);
  textured.Texture.SetEnvColor({0, 0.502f, 1, 1});
  ApplyMaterial(textured, rc);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_EQ(GLuint(GetInt(GL_TEXTURE_BINDING_2D)), textured.Texture.Handle());
  GLint mode = 0;
  GLfloat env[4];
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
  glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, env);
  EXPECT_EQ(mode, GL_MODULATE);
  EXPECT_EQ(env[1], 0.502f);
  UnapplyMaterial(textured, rc);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

  TGLMaterial disabled;
  // A texture that has settings but is still disabled turns texturing off for the object even when
  // it was on.
  disabled.Texture.SetTextureMode(scene::tmReplace);  // set up, but Disabled stays True
  state.Enable(GL_TEXTURE_2D);
  ApplyMaterial(disabled, rc);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  UnapplyMaterial(disabled, rc);

  // A material with no texture settings leaves texturing exactly as it found it, through both
  // Apply and Unapply.
  TGLMaterial plain;  // no texture settings at all
  state.Enable(GL_TEXTURE_2D);
  ApplyMaterial(plain, rc);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  UnapplyMaterial(plain, rc);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
}

// ---- How textured materials look ----

TEST_F(MaterialGL, DecalKeepsThePicturesBrightnessModulateFollowsTheLights) {
  // Decal replaces the fragment colour with the picture's RGB, so lights do not matter. Modulate
  // multiplies by the lit colour. Lit: 0.2 ambient + 0.8 diffuse × 1 = 1.0, which gives the
  // picture unchanged. Dark: 0.2 × (40, 160, 30) = (8, 32, 6).
  const Rgb felt{40, 160, 30};
  TGLMaterial katw, panw;
  Texture(katw, felt, scene::tmDecal);
  Texture(panw, felt, scene::tmModulate);
  scene::Write(panw, scene::TGLMaterial::Stored::FrontShininess, 64);

  // Each look sets the lights before its frame, so the four calls are independent of their order.
  auto look = [&](TGLMaterial& m, bool lights) {
    SetLights(lights);
    DrawFrame(m);
    return Centre();
  };
  const Rgb katwLit = look(katw, true);
  const Rgb panwLit = look(panw, true);
  const Rgb katwDark = look(katw, false);
  const Rgb panwDark = look(panw, false);

  EXPECT_EQ(katwLit, felt);
  EXPECT_EQ(katwDark, felt);
  // Lit: ambient 0.2 + diffuse 0.8 saturate to the picture; unlit by light 0:
  // only the white ambient light model, 0.2 of the picture.
  EXPECT_EQ(panwLit, felt);
  EXPECT_NEAR(panwDark.r, 8, 1);
  EXPECT_NEAR(panwDark.g, 32, 1);
  EXPECT_NEAR(panwDark.b, 6, 1);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The picture carries no alpha of its own, so transparency blending with source alpha 1 takes the
// source colour exactly. With lights off, 0.2 × (75, 123, 147) stays far below saturation, so any
// mix with the navy background would change bytes.
TEST_F(MaterialGL, BlendedReelLooksLikeTheOpaqueOne) {
  TGLMaterial opaque, blended;
  Texture(opaque, {75, 123, 147}, scene::tmModulate);
  Texture(blended, {75, 123, 147}, scene::tmModulate);
  blended.SetBlendingMode(scene::bmTransparency);
  SetLights(false);  // a colour below saturation, so any blend would show
  const std::vector<std::uint8_t> a = DrawFrame(opaque);
  const std::vector<std::uint8_t> b = DrawFrame(blended);
  EXPECT_EQ(a, b);
  EXPECT_NE(Centre(), (Rgb{0, 0, 128})) << "the quad was drawn";
}

// An enabled texture with no picture must draw like an untextured material and raise no OpenGL
// error, both on the first frame and on the steady second one. 51 is 0.2 × 255.
TEST_F(MaterialGL, EnabledTextureWithoutPictureIsDrawnInPlainLitGrey) {
  SetLights(false);
  TGLMaterial text2, untextured;
  text2.Texture.SetDisabled(false);
  text2.Texture.SetTextureMode(scene::tmBlend);
  // The brightness and a black environment colour would visibly change the quad if a blend-mode
  // texture were actually applied.
  text2.Texture.SetImageBrightness(5);
  text2.Texture.SetEnvColor({0, 0, 0, 1});
  scene::Write(text2, scene::TGLMaterial::Stored::BackDiffuse, {0.7f, 0.7f, 0.7f, 1});
  for (int frame = 0; frame < 2; ++frame) {
    const std::vector<std::uint8_t> drawn = DrawFrame(text2);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "frame " << frame;
    EXPECT_EQ(drawn, DrawFrame(untextured)) << "frame " << frame;
    EXPECT_EQ(Centre(), (Rgb{51, 51, 51})) << "ambient 0.2 under the white ambient light";
  }
}

// ---- Applying the scene's materials through the render-state record ----

TEST_F(MaterialGL, SteadyFramesOfTheScenesMaterialsMakeNoRedundantCall) {
  // The nine materials mirror the scene's objects and their drawing order.
  SetLights(true);
  // Materials as the scene's objects have them, drawn in the scene's order.
  std::vector<std::unique_ptr<TGLMaterial>> materials;
  auto add = [&](Rgb colour, scene::TGLTextureMode mode, scene::TBlendingMode blending) -> TGLMaterial& {
    materials.push_back(std::make_unique<TGLMaterial>());
    TGLMaterial& m = *materials.back();
    Texture(m, colour, mode);
    m.SetBlendingMode(blending);
    return m;
  };
  for (int reel = 0; reel < 3; ++reel) add({75, 123, 147}, scene::tmModulate, scene::bmOpaque);
  scene::Write(add({40, 160, 30}, scene::tmModulate, scene::bmOpaque), TGLMaterial::Stored::FrontShininess, 64);
  add({40, 160, 30}, scene::tmDecal, scene::bmOpaque);
  scene::Write(add({110, 37, 15}, scene::tmDecal, scene::bmOpaque), TGLMaterial::Stored::FrontAmbient,
               {0.2f, 0.2f, 0.2f, 0.325f});
  // This one has an enabled texture but no picture, like text2 above.
  TGLMaterial& text = *materials.emplace_back(std::make_unique<TGLMaterial>());
  text.Texture.SetDisabled(false);
  text.Texture.SetTextureMode(scene::tmBlend);
  add({54, 193, 40}, scene::tmBlend, scene::bmOpaque).Texture.SetEnvColor({0, 0.502f, 1, 1});
  add({96, 229, 75}, scene::tmModulate, scene::bmTransparency);

  auto frame = [&] {
    state.BeginFrame();
    state.Enable(GL_DEPTH_TEST);
    state.Enable(GL_CULL_FACE);
    for (auto& m : materials) DrawQuad(*m);
    state.EndFrame();
  };
  // Verifying is switched on only after the first frame, which builds the textures and fills the
  // record.
  frame();  // builds the textures and learns the state
  state.SetVerifying(true);
  frame();
  // The count is taken after the second frame, so only the third frame's calls are measured.
  const std::uint64_t calls = state.CallCount();
  frame();
  // Zero means no call in the verified frames set a value OpenGL already held.
  EXPECT_EQ(state.RedundantCallCount(), 0u);
  EXPECT_TRUE(state.Verify().empty());
  // Per frame: texturing on and off for each textured object, the binds,
  // the environment changes, and the material values that differ.
  EXPECT_LT(state.CallCount() - calls, 60u);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// ---- The program's scene in the view ----

class ProgramSceneTextures : public test_support::ProgramView {
 protected:
  // Looks the object up by name and returns its material's texture.
  scene::TGLTexture& TextureOf(const char* name) { return scene->FindObject(name)->Material()->Texture; }
};

TEST_F(ProgramSceneTextures, FirstFrameBuildsTheVisibleTexturesOnlyAndSharesIdenticalOnes) {
  // Collects error reports made during the frame. front() in the failure message is evaluated only
  // when the list is not empty, because gtest streams the message only on failure.
  ReportedErrors errors;
  const std::uint64_t uploads = scene::TGLTexture::UploadCount();
  ASSERT_TRUE(buffer.Render());
  EXPECT_TRUE(errors.messages.empty()) << errors.messages.front();
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

  for (const char* shown : {"GLCylinder1", "GLCylinder2", "GLCylinder5", "GLCylinder8", "panw", "katw", "pisw",
                            "GLSprite1", "GLSpaceText2"})
    EXPECT_NE(TextureOf(shown).Handle(), 0u) << shown;
  // Hidden objects get no texture handle and their pictures are never decoded, so textures are
  // built only for objects that are drawn.
  for (const char* hidden : {"GLSpaceText1", "GLSphere1"}) {
    EXPECT_EQ(TextureOf(hidden).Handle(), 0u) << hidden;
    EXPECT_FALSE(TextureOf(hidden).Image().DecodeAttempted()) << hidden << " is hidden: its picture stays undecoded";
  }
  // Five reels share the blue strip's texture, four the green one, the two
  // felt panels theirs: five images uploaded in all.
  for (int k = 3; k <= 9; k += 2) EXPECT_EQ(TextureOf(("GLCylinder" + std::to_string(k)).c_str()).Handle(), TextureOf("GLCylinder1").Handle());
  for (int k = 4; k <= 8; k += 2) EXPECT_EQ(TextureOf(("GLCylinder" + std::to_string(k)).c_str()).Handle(), TextureOf("GLCylinder2").Handle());
  EXPECT_EQ(TextureOf("panw").Handle(), TextureOf("katw").Handle());
  // Sharing identical pictures keeps the first frame's uploads at exactly five.
  EXPECT_EQ(scene::TGLTexture::UploadCount(), uploads + 5);

  // Later frames build nothing and repeat no state OpenGL already has.
  buffer.State().SetVerifying(true);
  // The redundant count is taken before the next frame, so any increase belongs to that frame
  // alone.
  const std::uint64_t redundant = buffer.State().RedundantCallCount();
  // Moving the camera forces a different frame while the textures stay built, so the upload count
  // must not rise.
  camera->SetPositionCoord(2, 8.5f);
  ASSERT_TRUE(buffer.Render());
  EXPECT_EQ(scene::TGLTexture::UploadCount(), uploads + 5);
  EXPECT_EQ(buffer.State().RedundantCallCount(), redundant);
  EXPECT_TRUE(buffer.State().Verify().empty());
}

}  // namespace
