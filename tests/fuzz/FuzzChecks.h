#pragma once
// What every fuzz target holds the decoders to, beyond "no crash": results
// that agree with themselves, and failures only through the documented
// exception types. A broken promise traps, so libFuzzer keeps the input.
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "scene/image/ImageDecoder.h"

namespace test_support {

// Decoding cost grows with the size a JPEG header claims, not with the bytes
// given: a 200-byte file can ask for 65535 x 1000 pixels of filler. Such
// pictures are legitimate (the program takes up to ImageDecoder::kMaxPixels)
// but would make each execution take seconds, so the targets decode only
// headers claiming at most this many pixels. The size cap itself is covered
// by the damaged-input table of the test suite.
constexpr long long kDecodeBudgetPixels = 1LL << 18;

[[noreturn]] inline void Broken(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

inline void Require(bool ok, const char* what) {
  if (!ok) Broken(what);
}

// A decoded image is exactly width x height RGB pixels, never empty.
inline void CheckImage(const scene::DecodedImage& image) {
  Require(image.width > 0 && image.height > 0, "decoded image has a positive size");
  Require(image.rgb.size() == std::size_t(image.width) * std::size_t(image.height) * 3,
          "decoded image holds width x height RGB pixels");
}

// The ranges a bitmap layout promises lie inside the file.
inline void CheckBmpLayout(const scene::BmpLayout& l, std::size_t fileSize) {
  Require(l.width >= 0 && l.height >= 0, "bitmap layout has no negative side");
  Require(l.bitsPerPixel == 8 || l.bitsPerPixel == 24, "bitmap layout has 8 or 24 bits per pixel");
  Require(l.pixelOffset <= fileSize, "bitmap pixel offset inside the file");
  Require(l.rowStride % 4 == 0, "bitmap row stride is a multiple of 4");
  Require(l.height == 0 || l.rowStride * std::size_t(l.height) <= fileSize - l.pixelOffset,
          "bitmap pixel rows inside the file");
  if (l.bitsPerPixel == 8) {
    Require(l.paletteEntries >= 1 && l.paletteEntries <= 256, "bitmap palette of 1 to 256 entries");
    Require(l.paletteOffset + std::size_t(l.paletteEntries) * std::size_t(l.paletteEntrySize) <= fileSize,
            "bitmap palette inside the file");
  }
}

}  // namespace test_support
