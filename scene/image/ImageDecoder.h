#pragma once
// Turns the bytes of a JPEG or BMP file into 8-bit RGB pixels. Every read is
// bounds-checked against the bytes given; a file that cannot be decoded ends
// in an ImageError, never in a crash or an exit of the process.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace scene {

// 8-bit RGB, three bytes per pixel, rows top row first, no padding.
struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

class ImageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the parts of an uncompressed Windows bitmap lie in its file; every
// range has been checked to lie inside the file.
struct BmpLayout {
  int width = 0;
  int height = 0;           // always positive
  bool topDown = false;     // rows stored top row first
  int bitsPerPixel = 0;     // 8 or 24
  std::size_t paletteOffset = 0;
  int paletteEntries = 0;   // 8 bits per pixel only
  int paletteEntrySize = 4; // bytes per palette entry (blue, green, red, reserved)
  std::size_t pixelOffset = 0;
  std::size_t rowStride = 0;  // bytes per stored row, a multiple of 4
};

class ImageDecoder {
 public:
  // Largest picture accepted: beyond this a picture is refused rather than
  // allowed to claim gigabytes.
  static constexpr long long kMaxPixels = 1LL << 26;

  // Full-size JPEG decode: fancy upsampling, accurate integer IDCT, RGB out.
  // Failure: ImageError "JPEG error #n" with libjpeg's message number.
  static DecodedImage DecodeJpeg(std::span<const std::uint8_t> file);
  // Width and height from the JPEG's start-of-frame marker, without decoding.
  // Throws ImageError when there is no valid start of frame within the bytes.
  static void ReadJpegSize(std::span<const std::uint8_t> file, int& width, int& height);

  // Uncompressed 8-bit palettised or 24-bit Windows bitmap. Palette indices
  // beyond the stored palette read as black.
  static DecodedImage DecodeBmp(std::span<const std::uint8_t> file);
  // Checks the headers and that palette and pixel rows lie inside the file.
  // A bitmap of width or height 0 is valid and has no pixels.
  static BmpLayout ReadBmpLayout(std::span<const std::uint8_t> file);
};

}  // namespace scene
