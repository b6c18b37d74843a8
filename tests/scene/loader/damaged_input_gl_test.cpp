// Damaged pictures from end to end: a table of damaged files (every input the
// fuzzers made crash or hang is one of its cases), each taken through the
// record reader and the decoder the first texture build would run; and the
// program's own scene with one picture damaged, drawn and read back, which
// must show that one object untextured and every other one as before.
#include <gtest/gtest.h>

#include <jpeglib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets/Pictures.h"
#include "scene/core/ErrorReport.h"
#include "scene/graph/Texture.h"
#include "scene/image/ImageDecoder.h"
#include "scene/image/PictureData.h"
#include "scene/loader/SceneLoader.h"
#include "scene/view/SceneBuffer.h"
#include "tests/support/OffscreenViewSurface.h"
#include "tests/support/PictureBytes.h"
#include "tests/support/ReportedErrors.h"

namespace {

using test_support::Bytes;
using test_support::Rgb;
using scene::ImageDecoder;
using scene::PictureData;

Bytes ProgramFile(const char* name) {
  const std::span<const unsigned char> record = assets::PictureRecord(name);
  if (record.empty()) return {};
  const std::size_t header = 1 + record[0] + 4;
  return Bytes(record.begin() + header, record.end());
}

Bytes Cut(Bytes b, std::size_t n) {
  b.resize(std::min(n, b.size()));
  return b;
}

// Offset of the first JPEG segment with this marker (at its 0xFF), or 0.
std::size_t SegmentAt(const Bytes& jpeg, std::uint8_t marker) {
  for (std::size_t i = 2; i + 4 <= jpeg.size() && jpeg[i] == 0xFF;) {
    if (jpeg[i + 1] == marker) return i;
    if (jpeg[i + 1] == 0xDA) break;
    i += 2 + ((jpeg[i + 2] << 8) | jpeg[i + 3]);
  }
  return 0;
}

// A JPEG in another colour space than RGB (libjpeg cannot give RGB from CMYK).
Bytes CmykJpeg(int width, int height) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = width;
  c.image_height = height;
  c.input_components = 4;
  c.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<std::uint8_t> row(std::size_t(width) * 4, 100);
  while (c.next_scanline < c.image_height) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  Bytes file(out, out + size);
  std::free(out);
  return file;
}

// A bitmap header with the given sides and nothing else of note: 24 bits,
// uncompressed, no pixel bytes.
Bytes BmpHeader(std::int32_t width, std::int32_t height, std::uint16_t bits = 24) {
  Bytes b(54, 0);
  b[0] = 'B';
  b[1] = 'M';
  test_support::PutLe32(b, 2, 54);
  test_support::PutLe32(b, 10, 54);
  test_support::PutLe32(b, 14, 40);
  test_support::PutLe32(b, 18, static_cast<std::uint32_t>(width));
  test_support::PutLe32(b, 22, static_cast<std::uint32_t>(height));
  test_support::PutLe16(b, 26, 1);
  test_support::PutLe16(b, 28, bits);
  return b;
}

// An OS/2 bitmap: 12-byte header, palette entries of three bytes.
Bytes Os2Bmp8() {
  const int width = 3, height = 2;
  Bytes b(14 + 12 + 2 * 3 + 4 * height, 0);
  b[0] = 'B';
  b[1] = 'M';
  test_support::PutLe32(b, 2, static_cast<std::uint32_t>(b.size()));
  test_support::PutLe32(b, 10, 14 + 12 + 2 * 3);
  test_support::PutLe32(b, 14, 12);
  test_support::PutLe16(b, 18, width);
  test_support::PutLe16(b, 20, height);
  test_support::PutLe16(b, 22, 1);
  test_support::PutLe16(b, 24, 8);
  // Palette: 0 = pure blue, 1 = pure red (stored blue, green, red). Only two
  // entries fit before the pixels; an OS/2 palette has 256 by definition,
  // so the file claims more than it holds.
  const std::size_t pal = 26;
  b[pal + 0] = 255;
  b[pal + 5] = 255;
  return b;
}

enum class Outcome {
  Refused,       // ReadPictureData refuses the record
  DecodeFails,   // accepted; the decode ends in an ImageError
  Empty,         // accepted as a picture without pixels: nothing to decode
  Decodes,       // accepted and decoded to its stated size
};

struct DamagedFile {
  const char* what;
  const char* className;
  Bytes file;
  Outcome outcome;
  const char* message;  // part of the error, for Refused and DecodeFails
};

void PrintTo(const DamagedFile& d, std::ostream* os) { *os << d.what; }

std::vector<DamagedFile> DamagedFiles() {
  const Bytes banner = ProgramFile("BannerPicture");
  const Bytes reel = ProgramFile("ReelStripBlue");
  const Bytes dragon = ProgramFile("DragonPicture");

  Bytes bannerBadComponents = banner;  // the frame header claims 4 components, holds 3
  if (const std::size_t sof = SegmentAt(banner, 0xC0)) bannerBadComponents[sof + 9] = 4;
  Bytes bannerProgressiveClaim = banner;  // baseline data behind a progressive frame marker
  if (const std::size_t sof = SegmentAt(banner, 0xC0)) bannerProgressiveClaim[sof + 1] = 0xC2;
  // A frame header with a side of 0: an empty picture, no error (its object is drawn untextured).
  Bytes bannerNoWidth = banner, bannerNoHeight = banner;
  if (const std::size_t sof = SegmentAt(banner, 0xC0)) {
    bannerNoWidth[sof + 7] = bannerNoWidth[sof + 8] = 0;
    bannerNoHeight[sof + 5] = bannerNoHeight[sof + 6] = 0;
  }
  Bytes dragonPaletteIndex = dragon;  // every pixel an index past the 255-entry palette
  const scene::BmpLayout dragonLayout = ImageDecoder::ReadBmpLayout(dragon);
  for (std::size_t i = dragonLayout.pixelOffset; i < dragon.size(); ++i) dragonPaletteIndex[i] = 255;

  // Found by the BMP fuzzer (a 57-byte file that took longer than its 10 s
  // limit): width 0, height 0x60000039. Without pixels it passed every check
  // and the decoder walked 1.6 billion empty rows.
  const Bytes fuzzZeroWidthTallBmp = {
      0x42, 0x4d, 0x4e, 0x01, 0x00, 0x00, 0x00, 0x2a, 0x06, 0x00, 0x36, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x39, 0x00, 0x00, 0x60, 0x01, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x17, 0xfa, 0x00, 0x00,
      0x00, 0x80, 0x00, 0x00, 0x15, 0xff, 0xff, 0xff, 0xff, 0x7d, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00};

  return {
      // Bitmaps whose sides claim more than any picture can have.
      {"fuzz: BMP of width 0 and 1.6 billion rows", "TBitmap", fuzzZeroWidthTallBmp, Outcome::Refused, "larger than"},
      {"BMP of width 0 and 2^31 rows (height -2^31 stored)", "TBitmap", BmpHeader(0, INT32_MIN), Outcome::Refused,
       "larger than"},
      {"BMP of height 0 and 2^31 - 1 columns", "TBitmap", BmpHeader(INT32_MAX, 0), Outcome::Refused, "larger than"},
      {"BMP of width 0 and 1000 rows", "TBitmap", BmpHeader(0, 1000), Outcome::Empty, ""},
      // Found by the record fuzzer: a JPEG record whose byte count is 0 is an
      // empty picture, not an error, and keeps no file.
      {"fuzz: JPEG record with byte count 0", "TJPEGImage", Bytes{}, Outcome::Empty, ""},
      {"BMP of 1000 columns and no rows", "TBitmap", BmpHeader(1000, 0), Outcome::Empty, ""},
      {"BannerPicture with a frame of width 0", "TJPEGImage", bannerNoWidth, Outcome::Empty, ""},
      {"BannerPicture with a frame of height 0", "TJPEGImage", bannerNoHeight, Outcome::Empty, ""},
      // Bitmaps that read but whose contents lie.
      {"DragonPicture with every index past its palette", "TBitmap", dragonPaletteIndex, Outcome::Decodes, ""},
      {"DragonPicture one byte short", "TBitmap", Cut(dragon, dragon.size() - 1), Outcome::Refused, "pixel rows need"},
      {"OS/2 bitmap whose 256-entry palette runs into its pixels", "TBitmap", Os2Bmp8(), Outcome::Refused, "palette"},
      // JPEG files cut or corrupted.
      {"ReelStripBlue cut in half", "TJPEGImage", Cut(reel, reel.size() / 2), Outcome::Decodes, ""},
      {"ReelStripBlue cut before its scan", "TJPEGImage", Cut(reel, SegmentAt(reel, 0xC4) + 4), Outcome::DecodeFails,
       "JPEG error #"},
      {"BannerPicture without quantisation tables", "TJPEGImage", test_support::WithoutJpegSegments(banner, 0xDB),
       Outcome::DecodeFails, "JPEG error #"},
      {"BannerPicture without Huffman tables", "TJPEGImage", test_support::WithoutJpegSegments(banner, 0xC4),
       Outcome::Decodes, ""},  // libjpeg falls back on the standard tables
      {"BannerPicture claiming 4 components", "TJPEGImage", bannerBadComponents, Outcome::Refused, "malformed"},
      {"BannerPicture's baseline scan behind a progressive frame", "TJPEGImage", bannerProgressiveClaim,
       Outcome::DecodeFails, "JPEG error #"},
      {"CMYK JPEG", "TJPEGImage", CmykJpeg(16, 8), Outcome::DecodeFails, "JPEG error #"},
  };
}

class DamagedFileTest : public testing::TestWithParam<DamagedFile> {};

TEST_P(DamagedFileTest, EndsInItsErrorOrItsPictureNeverInACrash) {
  const DamagedFile& d = GetParam();
  // Exactly the record's size, so a read past it is caught by the address sanitizer.
  const Bytes record = test_support::Record(d.className, d.file);
  PictureData picture;
  try {
    picture = scene::ReadPictureData(record, "pisw");
    ASSERT_NE(d.outcome, Outcome::Refused) << "accepted";
  } catch (const scene::PictureError& e) {
    ASSERT_EQ(d.outcome, Outcome::Refused) << e.what();
    EXPECT_NE(std::string(e.what()).find(d.message), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()).rfind("pisw: ", 0), 0u) << e.what();
    return;
  }

  EXPECT_GE(picture.Width(), 0);
  EXPECT_GE(picture.Height(), 0);
  if (d.outcome == Outcome::Empty) {
    EXPECT_TRUE(picture.Empty());
    EXPECT_TRUE(picture.Decoded()->rgb.empty());
  } else {
    try {
      const auto image = picture.Decoded();
      EXPECT_EQ(d.outcome, Outcome::Decodes) << "decoded";
      EXPECT_EQ(image->width, picture.Width());
      EXPECT_EQ(image->height, picture.Height());
      EXPECT_EQ(image->rgb.size(), std::size_t(picture.Width()) * picture.Height() * 3);
    } catch (const scene::ImageError& e) {
      EXPECT_EQ(d.outcome, Outcome::DecodeFails) << e.what();
      EXPECT_NE(std::string(e.what()).find(d.message), std::string::npos) << e.what();
    }
  }
  // The decoders themselves agree when called on the file alone.
  if (std::string(d.className) == "TBitmap") {
    const scene::DecodedImage image = ImageDecoder::DecodeBmp(d.file);
    EXPECT_EQ(image.rgb.size(), std::size_t(image.width) * image.height * 3);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedFileTest, testing::ValuesIn(DamagedFiles()));

// ---- One damaged picture in the program's scene ----

using test_support::ReportedErrors;

constexpr int kWidth = 440, kHeight = 304;

// The program's scene with its pictures from a resolver and the view's stored
// settings, drawn once through its camera and read back.
struct DrawnScene {
  explicit DrawnScene(const scene::PictureResolver& pictures)
      : surface(kWidth, kHeight), scene(scene::LoadScene(test_support::ProgramSceneNode(), pictures)), buffer(&surface) {
    buffer.Resize(kWidth, kHeight, 1.0);
    scene::LoadViewSettings(test_support::ProgramViewNode(), buffer);
    buffer.SetCamera(dynamic_cast<scene::TGLCamera*>(scene->FindObject("GLCamera1")));
  }
  ~DrawnScene() {
    surface.gl.MakeCurrent();
    scene->ReleaseGLResources();
    buffer.State().DeleteReleasedNames();
  }
  std::vector<std::uint8_t> Draw() {
    if (!buffer.Render()) return {};
    return surface.gl.ReadPixels();
  }
  test_support::OffscreenViewSurface surface;
  std::unique_ptr<scene::TGLScene> scene;
  scene::TGLSceneBuffer buffer;
};

struct SceneDamage {
  const char* what;
  std::function<Bytes(const Bytes& record)> damage;
  const char* message;  // part of the one report
};

void PrintTo(const SceneDamage& d, std::ostream* os) { *os << d.what; }

class OneDamagedPicture : public testing::TestWithParam<SceneDamage> {};

// Sum over the footprint of how much each pixel differs from its right
// neighbour, per pixel: a textured surface is busy, an untextured one smooth.
double Busyness(const std::vector<std::uint8_t>& rgba, const std::vector<bool>& footprint) {
  double sum = 0;
  long n = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x + 1 < kWidth; ++x) {
      const int i = y * kWidth + x;
      if (!footprint[i] || !footprint[i + 1]) continue;
      for (int c = 0; c < 3; ++c) sum += std::abs(int(rgba[i * 4 + c]) - int(rgba[(i + 1) * 4 + c]));
      ++n;
    }
  return n ? sum / n : 0;
}

TEST_P(OneDamagedPicture, LeavesEveryOtherObjectAsItWas) {
  const SceneDamage& d = GetParam();
  const auto resolve = [](const std::string& name) { return assets::PictureRecord(name); };
  std::vector<std::uint8_t> damagedRecord;
  const auto resolveDamaged = [&](const std::string& name) -> std::span<const unsigned char> {
    if (name != "RockWall") return assets::PictureRecord(name);
    const std::span<const unsigned char> good = assets::PictureRecord(name);
    damagedRecord = d.damage(Bytes(good.begin(), good.end()));
    return damagedRecord;
  };

  DrawnScene reference(resolve);
  const std::vector<std::uint8_t> before = reference.Draw();
  ASSERT_FALSE(before.empty());

  ReportedErrors reports;
  DrawnScene damaged(resolveDamaged);
  const std::vector<std::uint8_t> after = damaged.Draw();
  ASSERT_FALSE(after.empty()) << "the frame with the damaged picture was not drawn";
  const std::vector<std::uint8_t> again = damaged.Draw();
  ASSERT_EQ(reports.messages.size(), 1u) << "one report over two frames";
  EXPECT_EQ(reports.messages[0].rfind("pisw", 0), 0u) << reports.messages[0];
  EXPECT_NE(reports.messages[0].find(d.message), std::string::npos) << reports.messages[0];
  EXPECT_EQ(again, after) << "the second frame draws the same picture";

  // Where the back wall shows: what changes when it is hidden.
  damaged.scene->FindObject("pisw")->SetVisible(false);
  const std::vector<std::uint8_t> withoutWall = damaged.Draw();
  std::vector<bool> wall(kWidth * kHeight);
  long wallPixels = 0, changed = 0, changedOutsideWall = 0;
  for (int i = 0; i < kWidth * kHeight; ++i) {
    wall[i] = !std::equal(after.begin() + i * 4, after.begin() + i * 4 + 3, withoutWall.begin() + i * 4);
    wallPixels += wall[i];
    const bool differs = !std::equal(after.begin() + i * 4, after.begin() + i * 4 + 3, before.begin() + i * 4);
    changed += differs;
    changedOutsideWall += differs && !wall[i];
  }
  ASSERT_GT(wallPixels, 500) << "the back wall is in view";
  EXPECT_GT(changed, wallPixels / 2) << "the wall looks different without its picture";
  EXPECT_EQ(changedOutsideWall, 0) << "every other object is drawn exactly as with all pictures intact";
  const double textured = Busyness(before, wall), plain = Busyness(after, wall);
  EXPECT_LT(plain * 4, textured) << "the wall is drawn untextured (" << plain << " against " << textured << ")";
}

INSTANTIATE_TEST_SUITE_P(
    RockWall, OneDamagedPicture,
    testing::Values(
        SceneDamage{"record cut short (refused when the scene loads)",
                    [](const Bytes& r) { return Cut(r, r.size() - 10); }, "runs past the record"},
        SceneDamage{"JPEG without quantisation tables (fails at the first draw)",
                    [](const Bytes& r) {
                      const std::size_t header = 1 + r[0] + 4;
                      const Bytes file = test_support::WithoutJpegSegments(Bytes(r.begin() + header, r.end()), 0xDB);
                      return test_support::Record("TJPEGImage", file);
                    },
                    "JPEG error #"},
        SceneDamage{"unknown picture class", [](const Bytes& r) {
                      const std::size_t header = 1 + r[0] + 4;
                      return test_support::Record("TPicture", Bytes(r.begin() + header, r.end()));
                    },
                    "unknown picture class"}));

}  // namespace
