// Building OpenGL textures from pictures: sizes, orientation, brightness,
// parameters, mipmaps, the texture without a picture, failures, sharing and
// the life of texture names.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <string>
#include <vector>

#include "scene/core/ErrorReport.h"
#include "scene/gl/RenderState.h"
#include "scene/graph/Texture.h"
#include "scene/image/ImageScale.h"
#include "scene/image/PictureData.h"
#include "tests/support/OffscreenGL.h"
#include "tests/support/PictureBytes.h"
#include "tests/support/ReportedErrors.h"

#ifndef GL_GENERATE_MIPMAP_SGIS
// Supplies the enum when the GL headers lack it, so the mipmap test can ask whether OpenGL was
// told to generate levels itself.
#define GL_GENERATE_MIPMAP_SGIS 0x8191
#endif

namespace {

using test_support::Bytes;
using test_support::Rgb;
using scene::PictureData;
using scene::TGLTexture;

// Builds a 24-bit bitmap whose colour function takes (x, y) with y = 0 as the top row, then reads
// it through the same record path as a stored picture under the type name "TBitmap".
PictureData Bmp(int width, int height, const std::function<Rgb(int, int)>& colour) {
  return scene::ReadPictureData(test_support::Record("TBitmap", test_support::Bmp24(width, height, colour)), "test");
}

// A uniform grey (90, 90, 90) JPEG for tests where only the size matters; the mipmap test relies
// on that grey surviving into level 1.
PictureData Jpeg(int width, int height) {
  return scene::ReadPictureData(
      test_support::Record("TJPEGImage", test_support::Jpeg(width, height, [](int, int) { return Rgb{90, 90, 90}; })),
      "test");
}

using test_support::ReportedErrors;

// Each test runs against a current 64 x 64 offscreen context; tests that need a smaller limit or a
// missing extension copy caps and change the copy, so the queried values stay untouched.
class TextureTest : public testing::Test {
 protected:
  void SetUp() override {
    // Fails the test in SetUp, so no test body runs without a context.
    ASSERT_TRUE(gl.ok()) << "no offscreen OpenGL context";
    caps = scene::TextureCaps::Query();
  }
  // The test's textures are gone by now; their names go while the context is current.
  void TearDown() override { state.DeleteReleasedNames(); }

  // Level-0 size of the texture bound now.
  std::pair<GLint, GLint> LevelSize(int level = 0) {
    // A level that was never loaded reports 0 x 0; the mipmap tests compare against that.
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
    return {w, h};
  }

  // Level-0 texels of the texture bound now, RGBA, bottom row first.
  std::vector<std::uint8_t> Texels() {
    // Reads the texture bound at the moment of the call, so callers use it straight after
    // BuildTexture, which leaves its texture bound.
    const auto [w, h] = LevelSize();
    std::vector<std::uint8_t> t(std::size_t(w) * h * 4);
    // Rows are packed tightly so the w * h * 4 buffer matches what glGetTexImage writes, whatever
    // alignment was set before.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.data());
    return t;
  }

  // A quad over the whole viewport, (s, t) = (0, 0) at the bottom left, drawn
  // with the texture replacing the colour.
  void DrawTexturedQuad(TGLTexture& texture) {
    // Identity matrices and a full viewport make the vertices at -1 and +1 cover every pixel of
    // the offscreen surface.
    glViewport(0, 0, gl.width(), gl.height());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Apply runs inside a BeginFrame/EndFrame bracket; the tests that never call BuildTexture get
    // their texture built during this draw.
    state.BeginFrame();
    texture.Apply(state);
    glBegin(GL_QUADS);
    // s runs left to right and t bottom to top, so texture row t = 1 lands on the top pixel rows.
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
    texture.Unapply(state);
    state.EndFrame();
  }

  // Reads the framebuffer with y counted from the bottom and drops alpha.
  Rgb PixelAt(int x, int y) {
    std::uint8_t p[4];
    gl.Pixel(x, y, p);
    return {p[0], p[1], p[2]};
  }

  // At 64 x 64, an 8 x 8 texture magnified over the quad covers 8 x 8 pixels per texel.
  test_support::OffscreenGL gl{64, 64};
  scene::RenderState state;
  scene::TextureCaps caps;
};

// ---- Sizes ----

TEST(TextureSize, PowerOfTwoAfterPaddingTheWidth) {
  struct Case {
    int width, height, padded, texWidth, texHeight, maxSize;
  };
  // Worked rows: 354 pads to the next multiple of four, 356, and then rounds up to 512; height 290
  // also gives 512; 1400 gives 2048 with a limit of 2048 or 16384 but 1024 with a limit of 1024; 1
  // pads to 4 while a height of 1 stays 1.
  const Case cases[] = {
      {1400, 70, 1400, 2048, 128, 2048}, {1400, 70, 1400, 2048, 128, 16384}, {354, 290, 356, 512, 512, 2048},
      {731, 298, 732, 1024, 512, 2048},  {200, 200, 200, 256, 256, 2048},    {120, 110, 120, 128, 128, 2048},
      {200, 40, 200, 256, 64, 2048},     {1400, 70, 1400, 1024, 128, 1024},  {731, 298, 732, 1024, 512, 1024},
      {1, 1, 4, 4, 1, 2048},             {4, 3, 4, 4, 4, 2048},              {5, 2, 8, 8, 2, 2048},
  };
  for (const Case& c : cases) {
    // The padded width, not the picture width, is what goes into TextureSize.
    const int padded = TGLTexture::PaddedWidth(c.width);
    EXPECT_EQ(padded, c.padded) << c.width;
    EXPECT_EQ(TGLTexture::TextureSize(padded, c.maxSize), c.texWidth) << c.width << " max " << c.maxSize;
    EXPECT_EQ(TGLTexture::TextureSize(c.height, c.maxSize), c.texHeight) << c.height << " max " << c.maxSize;
  }
}

TEST_F(TextureTest, UploadedLevelZeroHasThePowerOfTwoSizeWithinTheLimit) {
  struct Case {
    int width, height, maxSize, texWidth, texHeight;
  };
  // A maxSize of 0 keeps the context's own limit.
  for (const Case& c : {Case{354, 290, 0, 512, 512}, Case{1400, 70, 0, 2048, 128}, Case{1400, 70, 1024, 1024, 128}}) {
    TGLTexture texture;
    texture.SetImage(Jpeg(c.width, c.height));
    scene::TextureCaps limited = caps;
    if (c.maxSize) limited.maxTextureSize = c.maxSize;
    texture.BuildTexture(state, limited);
    EXPECT_EQ(LevelSize(), (std::pair<GLint, GLint>{c.texWidth, c.texHeight})) << c.width << " x " << c.height;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }
}

// ---- The image ----

TEST_F(TextureTest, WidthIsPaddedByRepeatingColumnsAndRowsRunBottomUp) {
  // 6 x 2: column x has red 40x, the top row blue 200, the bottom row blue 100.
  TGLTexture texture;
  // Column x has red 40 * x; the top row (y == 0) has blue 200 and the bottom row has blue 100.
  texture.SetImage(Bmp(6, 2, [](int x, int y) { return Rgb{std::uint8_t(40 * x), 0, std::uint8_t(y == 0 ? 200 : 100)}; }));
  // A non-mipmapped filter loads only level 0, so the texels read back are the stretched picture
  // itself.
  texture.SetMinFilter(scene::miNearest);
  texture.BuildTexture(state, caps);
  // Width 6 pads to 8 and 8 is already a power of two; height 2 stays 2.
  ASSERT_EQ(LevelSize(), (std::pair<GLint, GLint>{8, 2}));
  const std::vector<std::uint8_t> t = Texels();
  // 6 columns stretched over 8: x * 6 / 8.
  const int sourceColumn[8] = {0, 0, 1, 2, 3, 3, 4, 5};
  for (int x = 0; x < 8; ++x) {
    // Texel x comes from column x * 6 / 8, rounded down: x = 5 gives 3.75, which is column 3, and
    // x = 6 gives 4.5, which is column 4.
    EXPECT_EQ(t[x * 4], 40 * sourceColumn[x]) << "bottom row, texel " << x;
    EXPECT_EQ(t[x * 4 + 2], 100) << "texture row 0 is the picture's bottom row";
    // Index (8 + x) * 4 starts row 1, the second row of eight RGBA texels.
    EXPECT_EQ(t[(8 + x) * 4 + 2], 200) << "texture row 1 is the picture's top row";
    // A 24-bit picture has no alpha, so every texel is opaque.
    EXPECT_EQ(t[x * 4 + 3], 255) << "alpha";
  }
}

TEST_F(TextureTest, TopRowAtTOneAndLeftColumnAtSZero) {
  // 8 x 8: top row red, left column green (below the top row), bottom row
  // blue, the rest white.
  TGLTexture texture;
  // The top and bottom rows take precedence, so the green left column covers only rows 1 to 6.
  texture.SetImage(Bmp(8, 8, [](int x, int y) {
    if (y == 0) return Rgb{255, 0, 0};
    if (y == 7) return Rgb{0, 0, 255};
    if (x == 0) return Rgb{0, 255, 0};
    return Rgb{255, 255, 255};
  }));
  // Enabled, replace mode and a nearest magnification filter make each screen pixel exactly one
  // texel's colour, with no blending into its neighbours.
  texture.SetDisabled(false);
  texture.SetTextureMode(scene::tmReplace);
  texture.SetMagFilter(scene::maNearest);
  DrawTexturedQuad(texture);
  // 64 x 64 pixels, 8 per texel; y counts from the bottom.
  EXPECT_EQ(PixelAt(32, 60), (Rgb{255, 0, 0})) << "top edge";
  EXPECT_EQ(PixelAt(32, 3), (Rgb{0, 0, 255})) << "bottom edge";
  EXPECT_EQ(PixelAt(3, 32), (Rgb{0, 255, 0})) << "left edge";
  EXPECT_EQ(PixelAt(60, 32), (Rgb{255, 255, 255})) << "right edge";
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(Brightness, TableRoundsToNearestAndCapsAt255) {
  std::uint8_t table[256];
  // Each entry is v * 5 rounded and capped: 50 gives 250, 51 gives 255, and 200 gives 1000, which
  // becomes 255.
  TGLTexture::BrightnessTable(5, table);
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[50], 250);
  EXPECT_EQ(table[51], 255);
  EXPECT_EQ(table[200], 255);
  TGLTexture::BrightnessTable(0.5f, table);
  EXPECT_EQ(table[255], 128) << "127.5: a tie goes to the even neighbour";
  EXPECT_EQ(table[3], 2) << "1.5: a tie goes to the even neighbour";
  EXPECT_EQ(table[101], 50) << "50.5";
  TGLTexture::BrightnessTable(1.0f, table);
  // A factor of 1 maps every value to itself.
  for (int v = 0; v < 256; ++v) ASSERT_EQ(table[v], v);
}

TEST_F(TextureTest, BrightnessChangesColourButNotAlpha) {
  TGLTexture texture;
  // Column 0 is (0, 50, 51) and the other columns are (0, 50, 200), so after a factor of 5 the
  // expected values are 0, 250, 255, and 1000 capped to 255.
  texture.SetImage(Bmp(4, 2, [](int x, int) { return Rgb{0, 50, std::uint8_t(x == 0 ? 51 : 200)}; }));
  texture.SetImageBrightness(5);
  texture.BuildTexture(state, caps);
  const std::vector<std::uint8_t> t = Texels();
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[1], 250);
  EXPECT_EQ(t[2], 255);
  EXPECT_EQ(t[3], 255);
  // Index 4 + 2 is the blue of column 1, 200 * 5 capped at 255; alpha stays 255.
  EXPECT_EQ(t[4 + 2], 255);
  EXPECT_EQ(t[4 + 3], 255);
}

// ---- Parameters and mipmaps ----

TEST_F(TextureTest, WrapModesPerAxis) {
  struct Case {
    scene::TGLTextureWrap wrap;
    GLint s, t;
  };
  // twVertical repeats only along t and twHorizontal only along s; the other axis clamps to the
  // edge.
  for (const Case& c : {Case{scene::twBoth, GL_REPEAT, GL_REPEAT}, Case{scene::twNone, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE},
                        Case{scene::twVertical, GL_CLAMP_TO_EDGE, GL_REPEAT},
                        Case{scene::twHorizontal, GL_REPEAT, GL_CLAMP_TO_EDGE}}) {
    TGLTexture texture;
    texture.SetTextureWrap(c.wrap);
    // No picture is set; the wrap parameters are still written on the texture's name.
    texture.BuildTexture(state, caps);
    GLint s = 0, t = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &s);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &t);
    EXPECT_EQ(s, c.s) << "wrap " << c.wrap;
    EXPECT_EQ(t, c.t) << "wrap " << c.wrap;
  }
}

TEST_F(TextureTest, AnisotropyTwoOnlyForAnisotropicFilteringAndOnlyWhereOffered) {
  if (!caps.anisotropic) GTEST_SKIP() << "GL_EXT_texture_filter_anisotropic not offered";
  auto anisotropy = [&](scene::TGLTextureFilteringQuality q, bool offered) {
    TGLTexture texture;
    texture.SetFilteringQuality(q);
    texture.SetImage(Jpeg(8, 8));
    // Only the copy says whether anisotropy is offered, so the result shows what the build reads
    // from caps rather than from the driver.
    scene::TextureCaps c = caps;
    c.anisotropic = offered;
    texture.BuildTexture(state, c);
    GLfloat a = 0;
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &a);
    return a;
  };
  EXPECT_EQ(anisotropy(scene::tfAnisotropic, true), 2.0f);
  EXPECT_EQ(anisotropy(scene::tfIsotropic, true), 1.0f);
  // Not offered: the parameter is left at OpenGL's initial value.
  GLfloat initial = 0;
  GLuint probe = 0;
  // A fresh name gives OpenGL's initial anisotropy for comparison.
  glGenTextures(1, &probe);
  glBindTexture(GL_TEXTURE_2D, probe);
  glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &initial);
  glDeleteTextures(1, &probe);
  // The probe was bound and deleted directly, outside the state record, so the record is reset
  // before the next build relies on it.
  state.NewContext();
  EXPECT_EQ(anisotropy(scene::tfAnisotropic, false), initial);
}

// Every level below 0 is made from the one above by the program, and OpenGL is
// never asked to make them: a software renderer makes them by drawing into the
// texture and afterwards made every frame that used it wait for the renderer.
TEST_F(TextureTest, MipmapLevelsAreMadeFromTheLevelAboveNotByOpenGL) {
  TGLTexture texture;
  texture.SetImage(Jpeg(200, 40));
  texture.BuildTexture(state, caps);
  // Starts at -1 so a query that wrote nothing cannot pass as GL_FALSE.
  GLint generated = -1;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, &generated);
  EXPECT_EQ(generated, GL_FALSE);
  // 200 x 40 becomes 256 x 64; each level halves both sides, stopping at 1: level 6 is 4 x 1,
  // level 7 is 2 x 1, level 8 is 1 x 1, and level 9 does not exist.
  EXPECT_EQ(LevelSize(0), (std::pair<GLint, GLint>{256, 64}));
  EXPECT_EQ(LevelSize(1), (std::pair<GLint, GLint>{128, 32}));
  EXPECT_EQ(LevelSize(7), (std::pair<GLint, GLint>{2, 1}));
  EXPECT_EQ(LevelSize(8), (std::pair<GLint, GLint>{1, 1}));
  EXPECT_EQ(LevelSize(9), (std::pair<GLint, GLint>{0, 0}));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  auto level = [](int n, int w, int h) {
    std::vector<std::uint8_t> pixels(std::size_t(w) * h * 4);
    glGetTexImage(GL_TEXTURE_2D, n, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  };
  // Each level is checked byte for byte against HalveImageRGBA applied to the level read back
  // above it.
  for (int n = 1, aw = 256, ah = 64; n <= 8; ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    // The floor at 1 matters from level 6 on, where the height has reached 1 but the width keeps
    // halving.
    const int w = std::max(aw / 2, 1), h = std::max(ah / 2, 1);
    std::vector<std::uint8_t> expected(std::size_t(w) * h * 4);
    scene::HalveImageRGBA(level(n - 1, aw, ah).data(), aw, ah, expected.data());
    EXPECT_EQ(level(n, w, h), expected);
    aw = w;
    ah = h;
  }
  // Level 1 holds the picture's grey, not nothing.
  EXPECT_NEAR(level(1, 128, 32)[(16 * 128 + 64) * 4], 90, 3);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextureTest, NonMipmappedFilterLoadsOnlyLevelZero) {
  TGLTexture texture;
  texture.SetImage(Jpeg(200, 40));
  texture.SetMinFilter(scene::miLinear);
  texture.BuildTexture(state, caps);
  EXPECT_EQ(LevelSize(0), (std::pair<GLint, GLint>{256, 64}));
  // With a linear filter level 1 is never loaded, so it reads 0 x 0.
  EXPECT_EQ(LevelSize(1), (std::pair<GLint, GLint>{0, 0}));
}

// ---- Without a picture, and with one that fails ----

TEST_F(TextureTest, EnabledTextureWithoutPictureDrawsUntexturedOnceBuilt) {
  TGLTexture texture;
  texture.SetDisabled(false);
  // Blend mode and brightness are set to show that, without a picture, neither one changes the
  // drawn colour.
  texture.SetTextureMode(scene::tmBlend);
  texture.SetImageBrightness(5);
  // The untextured quad keeps the current colour, so this colour is what the pixel is checked
  // against.
  glColor3ub(51, 102, 153);
  DrawTexturedQuad(texture);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  EXPECT_EQ(PixelAt(32, 32), (Rgb{51, 102, 153})) << "the incomplete texture leaves the colour alone";
  // The build still creates a name even though there is no picture to load.
  const GLuint name = texture.Handle();
  EXPECT_NE(name, 0u);
  // A build without a picture counts as done, so later frames reuse the same name instead of
  // building again.
  EXPECT_FALSE(texture.NeedsBuild(state)) << "not retried on later frames";
  DrawTexturedQuad(texture);
  EXPECT_EQ(texture.Handle(), name);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextureTest, PictureThatFailsToDecodeIsReportedOnceAndDrawsUntextured) {
  // The JPEG loses its segments with the given marker, so decoding it fails.
  const Bytes broken = test_support::WithoutJpegSegments(
      test_support::Jpeg(16, 16, [](int, int) { return Rgb{255, 255, 0}; }), 0xDB);
  TGLTexture texture;
  texture.SetImage(scene::ReadPictureData(test_support::Record("TJPEGImage", broken), "pisw"));
  texture.SetOwnerName("pisw");
  texture.SetDisabled(false);
  texture.SetTextureMode(scene::tmReplace);
  // Collects the error messages reported while it exists.
  ReportedErrors errors;
  glColor3ub(51, 102, 153);
  // Three frames give one message: the failed decode is not retried on each frame.
  for (int frame = 0; frame < 3; ++frame) DrawTexturedQuad(texture);
  ASSERT_EQ(errors.messages.size(), 1u);
  // rfind at position 0 tests that the message starts with the owner's name.
  EXPECT_EQ(errors.messages[0].rfind("pisw: JPEG error #", 0), 0u) << errors.messages[0];
  EXPECT_EQ(PixelAt(32, 32), (Rgb{51, 102, 153}));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// ---- Rebuilds, sharing and texture names ----

TEST_F(TextureTest, SettingsThatShapeTheTextureAskForARebuildDisabledDoesNot) {
  TGLTexture texture;
  texture.SetImage(Jpeg(8, 8));
  int changes = 0;
  texture.SetOnChange([&] { ++changes; });
  texture.BuildTexture(state, caps);
  ASSERT_FALSE(texture.NeedsBuild(state));

  // Switching Disabled fires OnChange but leaves the built texture valid.
  texture.SetDisabled(false);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(texture.NeedsBuild(state)) << "switching Disabled only asks for a frame";
  texture.SetMinFilter(scene::miLinearMipmapLinear);  // the value it has
  EXPECT_EQ(changes, 1) << "writing the current value changes nothing";
  // In the default format the normal-map scale changes nothing, so it signals but needs no
  // rebuild.
  texture.SetNormalMapScale(0.5f);
  EXPECT_EQ(changes, 2);
  EXPECT_FALSE(texture.NeedsBuild(state)) << "the normal-map scale shapes only a normal map";
  // A negative brightness is clamped to 0; that still differs from the current value, so it
  // signals and needs a rebuild.
  texture.SetImageBrightness(-3);
  EXPECT_EQ(texture.ImageBrightness(), 0.0f) << "brightness is 0 or more";
  EXPECT_EQ(changes, 3);
  EXPECT_TRUE(texture.NeedsBuild(state));

  texture.SetTextureFormat(scene::tfNormalMap);
  texture.BuildTexture(state, caps);
  ASSERT_FALSE(texture.NeedsBuild(state));
  texture.SetNormalMapScale(0.25f);
  EXPECT_TRUE(texture.NeedsBuild(state)) << "in the normal-map format the scale shapes the texture";
}

TEST_F(TextureTest, IdenticalPicturesAndSettingsShareOneTexture) {
  const Bytes record = test_support::Record("TJPEGImage", test_support::Jpeg(64, 8, [](int, int) { return Rgb{1, 2, 3}; }));
  TGLTexture reels[3];
  for (TGLTexture& t : reels) t.SetImage(scene::ReadPictureData(record, "reel"));
  reels[2].SetFilteringQuality(scene::tfAnisotropic);
  // Two uploads for three textures: reels 0 and 1 share one, and reel 2 differs in filtering
  // quality; the picture itself is decoded only once for all three.
  const std::uint64_t uploads = TGLTexture::UploadCount();
  const std::uint64_t decodes = PictureData::DecodeCount();
  for (TGLTexture& t : reels) t.BuildTexture(state, caps);
  EXPECT_EQ(reels[0].Handle(), reels[1].Handle());
  EXPECT_NE(reels[0].Handle(), reels[2].Handle());
  EXPECT_EQ(TGLTexture::UploadCount(), uploads + 2);
  EXPECT_EQ(PictureData::DecodeCount(), decodes + 1);

  // One of the sharers changes a setting: it gets its own texture, the other keeps the old one.
  const GLuint shared = reels[0].Handle();
  // Only reels[1] moves to a new name; the shared name stays alive because reels[0] still uses it.
  reels[1].SetTextureWrap(scene::twNone);
  reels[1].BuildTexture(state, caps);
  EXPECT_NE(reels[1].Handle(), shared);
  EXPECT_EQ(reels[0].Handle(), shared);
  EXPECT_TRUE(glIsTexture(shared));
}

TEST_F(TextureTest, NewContextRebuildsAndReleasedNamesAreDeletedInTheirContext) {
  auto texture = std::make_unique<TGLTexture>();
  texture->SetImage(Jpeg(8, 8));
  texture->BuildTexture(state, caps);
  TGLTexture other;
  other.SetImage(Jpeg(16, 8));
  other.BuildTexture(state, caps);
  const GLuint first = texture->Handle();
  ASSERT_TRUE(glIsTexture(first));

  // The texture goes while the context lives: its name is deleted at the start
  // of the next frame there, and only then (a rebuild of the other one in
  // between keeps its own name).
  texture.reset();
  EXPECT_TRUE(glIsTexture(first));
  const GLuint otherName = other.Handle();
  // Rebuilding the other texture after a brightness change keeps its own name.
  other.SetImageBrightness(2);
  other.BuildTexture(state, caps);
  EXPECT_EQ(other.Handle(), otherName);
  EXPECT_TRUE(glIsTexture(first));
  state.BeginFrame();
  EXPECT_FALSE(glIsTexture(first));
  EXPECT_TRUE(glIsTexture(otherName));

  // A record given a new context: the texture builds again.
  state.NewContext();
  EXPECT_TRUE(other.NeedsBuild(state));
  other.BuildTexture(state, caps);
  EXPECT_NE(other.Handle(), 0u);
  EXPECT_FALSE(other.NeedsBuild(state));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  EXPECT_TRUE(state.Verify().empty());
}

// Sharers give the name back together: it is deleted once the last of them
// has gone, and the record then no longer counts it as bound.
TEST_F(TextureTest, ASharedNameIsDeletedAfterItsLastUserWent) {
  const Bytes record = test_support::Record("TJPEGImage", test_support::Jpeg(8, 8, [](int, int) { return Rgb{4, 5, 6}; }));
  auto a = std::make_unique<TGLTexture>();
  auto b = std::make_unique<TGLTexture>();
  a->SetImage(scene::ReadPictureData(record, "a"));
  b->SetImage(scene::ReadPictureData(record, "b"));
  a->BuildTexture(state, caps);
  b->BuildTexture(state, caps);
  const GLuint shared = a->Handle();
  ASSERT_EQ(b->Handle(), shared);
  // The last build leaves the shared name bound, and the record knows this.
  ASSERT_EQ(state.BoundTexture2D(), shared);

  a.reset();
  // Deleting released names directly, without a frame, keeps the name because b still holds it.
  state.DeleteReleasedNames();
  EXPECT_TRUE(glIsTexture(shared)) << "still used by the other texture";
  EXPECT_EQ(b->Handle(), shared);
  EXPECT_FALSE(b->NeedsBuild(state));

  b.reset();
  state.DeleteReleasedNames();
  EXPECT_FALSE(glIsTexture(shared));
  // Deleting a bound name also clears the record's bound texture.
  EXPECT_EQ(state.BoundTexture2D(), 0u);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  EXPECT_TRUE(state.Verify().empty());
}

// A new context (the record given a new identity) leaves the old name alone: the same number
// may name something else in the new one.
TEST_F(TextureTest, ContextGoneForgetsTheNameWithoutOpenGL) {
  auto texture = std::make_unique<TGLTexture>();
  texture->SetImage(Jpeg(8, 8));
  texture->BuildTexture(state, caps);
  const GLuint name = texture->Handle();
  // NewContext drops the handle to 0, so the destroyed texture releases nothing and the next frame
  // deletes nothing.
  state.NewContext();
  EXPECT_EQ(texture->Handle(), 0u);
  EXPECT_TRUE(texture->NeedsBuild(state));
  texture.reset();
  state.BeginFrame();
  EXPECT_TRUE(glIsTexture(name));
  // The name was never released, so the test deletes it itself to leave the live context as it
  // found it.
  glDeleteTextures(1, &name);
}

}  // namespace
