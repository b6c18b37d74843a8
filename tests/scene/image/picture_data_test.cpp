// Stored picture records: reading them at load time, refusing damaged ones
// without reading out of bounds, and decoding JPEG and BMP files.
#include <gtest/gtest.h>

#include <jpeglib.h>
#include <jerror.h>

#include <string>
#include <vector>

#include "assets/Pictures.h"
#include "scene/image/ImageDecoder.h"
#include "scene/image/PictureData.h"
#include "tests/support/PictureBytes.h"

namespace {

using test_support::Bytes;
using test_support::Rgb;
using scene::PictureData;
using scene::PictureError;
using scene::ReadPictureData;

// Decoded images hold three bytes per pixel with rows top first and no padding, so pixel (x, y)
// starts at byte (y * width + x) * 3; in a 5-wide image, pixel (2, 1) starts at byte 21.
Rgb PixelOf(const scene::DecodedImage& image, int x, int y) {
  const std::uint8_t* p = image.rgb.data() + (std::size_t(y) * image.width + x) * 3;
  return {p[0], p[1], p[2]};
}

// A 16 x 8 JPEG: left half red, right half blue.
Bytes SmallJpeg() {
  return test_support::Jpeg(16, 8, [](int x, int) { return x < 8 ? Rgb{255, 0, 0} : Rgb{0, 0, 255}; });
}

// Three entries, so an index of 3 or more is past the stored palette; BmpDecoding relies on that
// to test the black fallback.
const std::vector<Rgb> kPalette = {{10, 20, 30}, {200, 100, 50}, {0, 255, 0}};

// 5 x 3 (so rows carry padding): row 0 all index 1, the rest index x % 3.
Bytes SmallBmp(const test_support::BmpOptions& o = {}) {
  // The width of 5 gives 5-byte index rows, which BMP pads to 8 in the file, so reading at the
  // wrong stride shifts every row after the first.
  return test_support::Bmp8(5, 3, kPalette, [](int x, int y) { return y == 0 ? 1 : x % 3; }, o);
}

// ---- The program's own pictures ----

struct ProgramPicture {
  // The name of the embedded record, then the class and pixel size its file header must report.
  const char* name;
  PictureData::Format format;
  int width, height;
};

class ProgramPictures : public testing::TestWithParam<ProgramPicture> {};

TEST_P(ProgramPictures, RecordGivesClassAndSizeWithoutDecoding) {
  const ProgramPicture& p = GetParam();
  const std::span<const unsigned char> record = assets::PictureRecord(p.name);
  ASSERT_FALSE(record.empty()) << p.name << " is not embedded";
  // The decode counter is taken before reading, so the check below proves that ReadPictureData
  // gets the format and size from the header alone.
  const std::uint64_t decodes = PictureData::DecodeCount();
  const PictureData picture = ReadPictureData(record, p.name);
  EXPECT_EQ(picture.GetFormat(), p.format);
  EXPECT_EQ(picture.Width(), p.width);
  EXPECT_EQ(picture.Height(), p.height);
  // A record is a one-byte class-name length, the name, a four-byte byte count and the file; for a
  // 10-character class and a 1000-byte file that is 1000 + 1 + 10 + 4 = 1015 bytes, so nothing may
  // trail the file.
  EXPECT_EQ(picture.FileBytes().size() + 1 + picture.ClassName().size() + 4, record.size());
  EXPECT_EQ(PictureData::DecodeCount(), decodes) << "reading a record must not decode it";

  // Only here is the file decoded, and the decoded size must agree with what the header gave.
  const auto decoded = picture.Decoded();
  EXPECT_EQ(decoded->width, p.width);
  EXPECT_EQ(decoded->height, p.height);
}

// The last argument names each instance after its record, so a failing case shows which picture it
// was.
INSTANTIATE_TEST_SUITE_P(
    Scene, ProgramPictures,
    testing::Values(ProgramPicture{"ReelStripBlue", PictureData::Format::Jpeg, 1400, 70},
                    ProgramPicture{"ReelStripGreen", PictureData::Format::Jpeg, 1400, 70},
                    ProgramPicture{"FeltPanel", PictureData::Format::Jpeg, 354, 290},
                    ProgramPicture{"RockWall", PictureData::Format::Jpeg, 731, 298},
                    ProgramPicture{"WoodGrain", PictureData::Format::Jpeg, 200, 200},
                    ProgramPicture{"DragonPicture", PictureData::Format::Bmp, 120, 110},
                    ProgramPicture{"BannerPicture", PictureData::Format::Jpeg, 200, 40}),
    [](const testing::TestParamInfo<ProgramPicture>& info) { return std::string(info.param.name); });

TEST(ProgramPictures, DragonReachesItsPaletteColoursNotItsIndices) {
  const PictureData picture = ReadPictureData(assets::PictureRecord("DragonPicture"), "GLSphere1");
  const auto decoded = picture.Decoded();
  // Read the file's own palette and index of the top-left and a middle pixel.
  const auto file = picture.FileBytes();
  const scene::BmpLayout layout = scene::ImageDecoder::ReadBmpLayout(file);
  ASSERT_EQ(layout.bitsPerPixel, 8);
  // The top-left corner, a middle pixel and the bottom-right corner of the 120 x 110 picture.
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{60, 55}, std::pair{119, 109}}) {
    // A BMP stores rows bottom first unless it is top-down, so in a bottom-up file of 110 rows
    // picture row 55 is stored row 54 and row 109 is stored row 0.
    const int stored = layout.topDown ? y : layout.height - 1 - y;
    // Each 8-bit pixel is one index byte, and rowStride includes the row padding.
    const int index = file[layout.pixelOffset + layout.rowStride * stored + x];
    // Palette entries are four bytes in blue, green, red order, which is why the expected colour
    // below takes them reversed.
    const std::uint8_t* entry = file.data() + layout.paletteOffset + index * 4;
    EXPECT_EQ(PixelOf(*decoded, x, y), (Rgb{entry[2], entry[1], entry[0]})) << "pixel " << x << "," << y;
  }
}

// ---- Records ----

TEST(PictureRecord, KeepsTheFileAndReadsTheSizeFromTheHeader) {
  const Bytes jpeg = SmallJpeg();
  const PictureData j = ReadPictureData(test_support::Record("TJPEGImage", jpeg), "obj");
  EXPECT_EQ(j.GetFormat(), PictureData::Format::Jpeg);
  EXPECT_EQ(j.ClassName(), "TJPEGImage");
  EXPECT_EQ(Bytes(j.FileBytes().begin(), j.FileBytes().end()), jpeg);
  EXPECT_EQ(j.Width(), 16);
  EXPECT_EQ(j.Height(), 8);
  // Reading the size from the header does not count as an attempt to decode.
  EXPECT_FALSE(j.DecodeAttempted());

  const PictureData b = ReadPictureData(test_support::Record("TBitmap", SmallBmp()), "obj");
  EXPECT_EQ(b.GetFormat(), PictureData::Format::Bmp);
  EXPECT_EQ(b.Width(), 5);
  EXPECT_EQ(b.Height(), 3);
}

TEST(PictureRecord, ZeroByteCountIsAnEmptyPictureNotAnError) {
  // A zero byte count still has a class name; the result is an empty picture whose decoded image
  // has no pixels.
  const PictureData p = ReadPictureData(test_support::Record("TBitmap", Bytes{}), "obj");
  EXPECT_TRUE(p.Empty());
  EXPECT_EQ(p.Width(), 0);
  EXPECT_TRUE(p.Decoded()->rgb.empty());
}

TEST(PictureRecord, IdenticalFilesAreDecodedOnce) {
  const Bytes record = test_support::Record("TJPEGImage", SmallJpeg());
  // The same record under two object names: Identity follows the file, not the object, so both
  // share one decoded image.
  const PictureData a = ReadPictureData(record, "GLCylinder1");
  const PictureData b = ReadPictureData(record, "GLCylinder3");
  EXPECT_EQ(a.Identity(), b.Identity());
  const std::uint64_t before = PictureData::DecodeCount();
  // Both calls return the same decoded image, and the counter rises by exactly one across the two.
  EXPECT_EQ(a.Decoded(), b.Decoded());
  EXPECT_EQ(PictureData::DecodeCount(), before + 1);

  const PictureData other = ReadPictureData(test_support::Record("TBitmap", SmallBmp()), "GLCylinder2");
  EXPECT_NE(other.Identity(), a.Identity());
}

struct Damaged {
  const char* what;
  Bytes record;
  const char* error;  // part of the message
};

// gtest prints a parameter with PrintTo, so a failing case is named by its description rather than
// by its bytes.
void PrintTo(const Damaged& d, std::ostream* os) { *os << d.what; }

std::vector<Damaged> DamagedRecords() {
  const Bytes jpeg = SmallJpeg();
  const Bytes bmp = SmallBmp();
  auto rec = [](std::string_view cls, const Bytes& file) { return test_support::Record(cls, file); };
  auto cut = [](Bytes b, std::size_t n) {
    b.resize(n);
    return b;
  };
  // A JPEG begins with its two-byte start marker and a segment marker, so bytes 4 and 5 hold the
  // first segment's big-endian length; 0xFFF0 is 65520 bytes, far past this small file.
  Bytes longSegment = jpeg;  // the first segment's length runs past the end
  longSegment[4] = 0xFF;
  longSegment[5] = 0xF0;
  Bytes bmpBadHeaderSize = bmp;
  // Offset 14 is the info header's size field, just after the 14-byte file header.
  test_support::PutLe32(bmpBadHeaderSize, 14, 0xFFFFFFF0u);
  Bytes bmpTwoPlanes = bmp;
  // Offset 26 is the planes field, which a BMP keeps at 1.
  test_support::PutLe16(bmpTwoPlanes, 26, 2);

  // Each error is a substring of the expected message. A count of 0xFFFFFFFF is expected to be
  // refused like a count one byte too large. The height of 2^31 rows is written as -2147483647 - 1
  // because 2147483648 does not fit in an int.
  return {
      {"empty record", Bytes{}, "picture record is empty"},
      {"class name cut short", cut(rec("TJPEGImage", jpeg), 6), "truncated"},
      {"byte count cut short", cut(rec("TJPEGImage", jpeg), 13), "truncated"},
      {"count larger than the data", test_support::Record("TJPEGImage", jpeg, uint32_t(jpeg.size() + 1)),
       "runs past the record"},
      {"count near 4 GiB", test_support::Record("TBitmap", bmp, 0xFFFFFFFFu), "runs past the record"},
      {"bytes after the picture", test_support::Record("TJPEGImage", jpeg, uint32_t(jpeg.size() - 1)),
       "after its picture"},
      {"unknown class", rec("TPngImage", jpeg), "unknown picture class 'TPngImage'"},
      {"empty class name", rec("", jpeg), "unknown picture class ''"},
      {"JPEG class holding a BMP", rec("TJPEGImage", bmp), "not a JPEG file"},
      {"JPEG cut before its frame header", rec("TJPEGImage", cut(jpeg, 30)), "JPEG"},
      {"JPEG segment longer than the file", rec("TJPEGImage", longSegment), "runs past the end"},
      {"JPEG of only its start marker", rec("TJPEGImage", Bytes{0xFF, 0xD8}), "JPEG"},
      {"BMP class holding a JPEG", rec("TBitmap", jpeg), "not a BMP file"},
      {"BMP cut inside its header", rec("TBitmap", cut(bmp, 30)), "runs past the end"},
      {"BMP header size that lies", rec("TBitmap", bmpBadHeaderSize), "info header"},
      {"BMP palette over 256 entries", rec("TBitmap", SmallBmp({.colorsUsed = 300u})), "at most 256"},
      {"BMP palette running into the pixels", rec("TBitmap", SmallBmp({.colorsUsed = 200u})), "palette of 200"},
      {"BMP taller than its pixel rows", rec("TBitmap", SmallBmp({.height = 4})), "pixel rows need"},
      {"BMP of 2^31 rows", rec("TBitmap", SmallBmp({.height = -2147483647 - 1})), "larger than"},
      {"BMP pixel offset past the end", rec("TBitmap", SmallBmp({.pixelOffset = 100000u})), "outside the file"},
      {"BMP pixel offset inside the palette", rec("TBitmap", SmallBmp({.pixelOffset = 60u})), "palette"},
      {"BMP of 4 bits per pixel", rec("TBitmap", SmallBmp({.bitsPerPixel = 4})), "4 bits per pixel"},
      {"BMP run-length compressed", rec("TBitmap", SmallBmp({.compression = 1})), "compressed"},
      {"BMP with two planes", rec("TBitmap", bmpTwoPlanes), "planes"},
  };
}

class DamagedRecord : public testing::TestWithParam<Damaged> {};

TEST_P(DamagedRecord, IsRefusedWithAnErrorNamingTheObject) {
  const Damaged& d = GetParam();
  // A copy of exactly the record's size, so a read past it is caught by the
  // address sanitizer.
  const std::vector<std::uint8_t> exact(d.record.begin(), d.record.end());
  try {
    ReadPictureData(exact, "GLCylinder4");
    // Reaching this line means no PictureError was thrown; FAIL also ends the test.
    FAIL() << d.what << " was accepted";
  } catch (const PictureError& e) {
    const std::string message = e.what();
    // rfind with a start of 0 returns 0 only when the message begins with the object name and the
    // stored path of the picture data.
    EXPECT_EQ(message.rfind("GLCylinder4: Material.Texture.Image.Picture.Data: ", 0), 0u) << message;
    EXPECT_NE(message.find(d.error), std::string::npos) << message;
  }
}

INSTANTIATE_TEST_SUITE_P(Records, DamagedRecord, testing::ValuesIn(DamagedRecords()));

// ---- Decoding ----

TEST(JpegDecoding, GivesRgbRowsTopFirstAtFullSize) {
  const Bytes jpeg = test_support::Jpeg(
      32, 16, [](int x, int y) { return y < 8 ? Rgb{250, 250, 250} : (x < 16 ? Rgb{255, 0, 0} : Rgb{0, 0, 255}); });
  const scene::DecodedImage image = scene::ImageDecoder::DecodeJpeg(jpeg);
  ASSERT_EQ(image.width, 32);
  ASSERT_EQ(image.height, 16);
  ASSERT_EQ(image.rgb.size(), 32u * 16 * 3);
  // JPEG is lossy, so each channel may differ by up to 11; the sampled pixels sit away from the
  // colour edges at x 16 and y 8, where blocks blur.
  auto near = [](Rgb a, Rgb b) { return std::abs(a.r - b.r) < 12 && std::abs(a.g - b.g) < 12 && std::abs(a.b - b.b) < 12; };
  EXPECT_TRUE(near(PixelOf(image, 4, 2), {250, 250, 250}));
  EXPECT_TRUE(near(PixelOf(image, 4, 13), {255, 0, 0}));
  EXPECT_TRUE(near(PixelOf(image, 28, 13), {0, 0, 255}));
}

TEST(JpegDecoding, FatalErrorReportsLibjpegsMessageNumberAndReturns) {
  // Without its quantisation tables the file cannot be decoded.
  const Bytes broken = test_support::WithoutJpegSegments(SmallJpeg(), 0xDB);
  const PictureData picture = ReadPictureData(test_support::Record("TJPEGImage", broken), "katw");
  const std::uint64_t before = PictureData::DecodeCount();
  // The message holds libjpeg's message number, here the one for a missing quantisation table, not
  // its text.
  const std::string expected = "JPEG error #" + std::to_string(JERR_NO_QUANT_TABLE);
  // Two attempts: the second must throw the same error, and the counter check after the loop shows
  // that only one decode ran.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      picture.Decoded();
      FAIL() << "decoded a JPEG without quantisation tables";
    } catch (const scene::ImageError& e) {
      EXPECT_EQ(std::string(e.what()), expected);
    }
  }
  EXPECT_EQ(PictureData::DecodeCount(), before + 1) << "a failed decode is not tried again";
}

TEST(JpegDecoding, WarningsAreIgnored) {
  // Entropy data cut short: libjpeg warns and fills in the rest.
  Bytes jpeg = test_support::Jpeg(64, 64, [](int x, int y) { return Rgb{std::uint8_t(x * 4), std::uint8_t(y * 4), 90}; });
  // Cutting the last 200 bytes removes part of the entropy data and the end marker.
  jpeg.resize(jpeg.size() - 200);
  const scene::DecodedImage image = scene::ImageDecoder::DecodeJpeg(jpeg);
  EXPECT_EQ(image.width, 64);
  EXPECT_EQ(image.height, 64);
}

TEST(JpegDecoding, GarbageAfterTheHeaderEndsInAnErrorNotACrash) {
  const Bytes jpeg = SmallJpeg();
  // Keep everything up to the start of scan, then feed noise.
  for (unsigned seed = 1; seed <= 20; ++seed) {
    Bytes noisy = jpeg;
    // Each seed gives its own stream from a linear congruential step; the bytes come from the
    // state's upper bits, whose period is longer than that of its low bits.
    unsigned x = seed * 2654435761u;
    // Noise overwrites the file from its middle byte to the end.
    for (std::size_t i = noisy.size() / 2; i < noisy.size(); ++i) {
      x = x * 1103515245u + 12345u;
      noisy[i] = static_cast<std::uint8_t>(x >> 16);
    }
    try {
      const scene::DecodedImage image = scene::ImageDecoder::DecodeJpeg(noisy);
      // Noise that libjpeg accepts must still give width x height x 3 bytes.
      EXPECT_EQ(image.rgb.size(), std::size_t(image.width) * image.height * 3);
    } catch (const scene::ImageError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("JPEG error #", 0), 0u) << e.what();
    }
  }
}

TEST(BmpDecoding, PaletteIndicesBecomeTheirColours) {
  // The same picture stored bottom first and top first must decode to the same rows.
  for (const bool topDown : {false, true}) {
    const scene::DecodedImage image = scene::ImageDecoder::DecodeBmp(SmallBmp({.topDown = topDown}));
    ASSERT_EQ(image.width, 5);
    ASSERT_EQ(image.height, 3);
    for (int x = 0; x < 5; ++x) {
      EXPECT_EQ(PixelOf(image, x, 0), kPalette[1]) << "top row, x " << x << (topDown ? " top-down" : "");
      // In the bottom row x % 3 picks entries 0, 1, 2, 0, 1 for x 0 to 4.
      EXPECT_EQ(PixelOf(image, x, 2), kPalette[x % 3]) << "bottom row, x " << x << (topDown ? " top-down" : "");
    }
  }
}

TEST(BmpDecoding, IndexPastTheStoredPaletteIsBlack) {
  // Index 255 lies past the three stored entries.
  const Bytes bmp = test_support::Bmp8(4, 1, kPalette, [](int x, int) { return x == 3 ? 255 : x; });
  const scene::DecodedImage image = scene::ImageDecoder::DecodeBmp(bmp);
  EXPECT_EQ(PixelOf(image, 0, 0), kPalette[0]);
  EXPECT_EQ(PixelOf(image, 3, 0), (Rgb{0, 0, 0}));
}

TEST(BmpDecoding, TwentyFourBitPixels) {
  // A width of 3 gives 9-byte pixel rows, padded to 12 in the file.
  const Bytes bmp = test_support::Bmp24(3, 2, [](int x, int y) { return Rgb{std::uint8_t(x * 100), std::uint8_t(y * 200), 7}; });
  const scene::DecodedImage image = scene::ImageDecoder::DecodeBmp(bmp);
  // At (2, 0), red is 2 * 100 = 200 and green is 0 * 200 = 0.
  EXPECT_EQ(PixelOf(image, 2, 0), (Rgb{200, 0, 7}));
  EXPECT_EQ(PixelOf(image, 1, 1), (Rgb{100, 200, 7}));
}

TEST(BmpDecoding, ZeroSizeBitmapIsEmpty) {
  // A 0 x 0 bitmap gives an empty picture, as a zero byte count does.
  const Bytes bmp = test_support::Bmp8(0, 0, kPalette, [](int, int) { return 0; });
  const PictureData picture = ReadPictureData(test_support::Record("TBitmap", bmp), "obj");
  EXPECT_TRUE(picture.Empty());
}

}  // namespace
