#pragma once
// Small pictures made in the tests: JPEG files encoded with libjpeg, BMP
// files written byte by byte, and the stored record that wraps a file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

#include <jpeglib.h>

namespace test_support {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

using Bytes = std::vector<std::uint8_t>;

inline void PutLe16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = v & 0xFF;
  b[at + 1] = (v >> 8) & 0xFF;
}
inline void PutLe32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

// Class-name length, class name, 32-bit little-endian count (the file's size
// unless given), then the file.
inline Bytes Record(std::string_view className, std::span<const std::uint8_t> file,
                    std::optional<std::uint32_t> count = std::nullopt) {
  Bytes r;
  // Reserved up front: GCC 12 otherwise warns (-Warray-bounds) about the
  // name's copy into a vector it believes holds one byte.
  r.reserve(1 + className.size() + 4 + file.size());
  r.push_back(static_cast<std::uint8_t>(className.size()));
  r.insert(r.end(), className.begin(), className.end());
  const std::uint32_t n = count ? *count : static_cast<std::uint32_t>(file.size());
  for (int i = 0; i < 4; ++i) r.push_back((n >> (8 * i)) & 0xFF);
  r.insert(r.end(), file.begin(), file.end());
  return r;
}

// A baseline JPEG of the pixels given by colour(x, y), y from the top.
inline Bytes Jpeg(int width, int height, const std::function<Rgb(int, int)>& colour, int quality = 95,
                  bool subsample = false) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = width;
  c.image_height = height;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  if (!subsample)
    for (int i = 0; i < 3; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
  jpeg_start_compress(&c, TRUE);
  std::vector<std::uint8_t> row(std::size_t(width) * 3);
  while (c.next_scanline < c.image_height) {
    for (int x = 0; x < width; ++x) {
      const Rgb p = colour(x, static_cast<int>(c.next_scanline));
      row[x * 3] = p.r;
      row[x * 3 + 1] = p.g;
      row[x * 3 + 2] = p.b;
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  Bytes file(out, out + size);
  std::free(out);
  return file;
}

struct BmpOptions {
  bool topDown = false;
  std::optional<std::uint32_t> colorsUsed = std::nullopt;  // stored palette-size field (default: the palette's size)
  std::optional<std::uint32_t> pixelOffset = std::nullopt;  // stored pixel offset (default: right after the palette)
  std::optional<std::int32_t> height = std::nullopt;  // stored height (default: the real one, negative when top-down)
  std::uint16_t bitsPerPixel = 8;           // stored; only the field, the data is written as 8 bits
  std::uint32_t compression = 0;
};

// An uncompressed 8-bit palettised BMP; index(x, y) with y from the top.
inline Bytes Bmp8(int width, int height, const std::vector<Rgb>& palette, const std::function<int(int, int)>& index,
                  const BmpOptions& o = {}) {
  const std::size_t stride = (std::size_t(width) + 3) & ~std::size_t(3);
  const std::size_t paletteBytes = palette.size() * 4;
  const std::size_t offset = 14 + 40 + paletteBytes;
  Bytes b(offset + stride * height, 0);
  b[0] = 'B';
  b[1] = 'M';
  PutLe32(b, 2, static_cast<std::uint32_t>(b.size()));
  PutLe32(b, 10, o.pixelOffset ? *o.pixelOffset : static_cast<std::uint32_t>(offset));
  PutLe32(b, 14, 40);
  PutLe32(b, 18, static_cast<std::uint32_t>(width));
  PutLe32(b, 22, static_cast<std::uint32_t>(o.height ? *o.height : (o.topDown ? -height : height)));
  PutLe16(b, 26, 1);
  PutLe16(b, 28, o.bitsPerPixel);
  PutLe32(b, 30, o.compression);
  PutLe32(b, 46, o.colorsUsed ? *o.colorsUsed : static_cast<std::uint32_t>(palette.size()));
  for (std::size_t i = 0; i < palette.size(); ++i) {
    b[54 + i * 4] = palette[i].b;
    b[54 + i * 4 + 1] = palette[i].g;
    b[54 + i * 4 + 2] = palette[i].r;
  }
  for (int y = 0; y < height; ++y) {
    const int stored = o.topDown ? y : height - 1 - y;
    for (int x = 0; x < width; ++x) b[offset + stride * stored + x] = static_cast<std::uint8_t>(index(x, y));
  }
  return b;
}

// An uncompressed 24-bit BMP, bottom-up; colour(x, y) with y from the top.
inline Bytes Bmp24(int width, int height, const std::function<Rgb(int, int)>& colour) {
  const std::size_t stride = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
  Bytes b(54 + stride * height, 0);
  b[0] = 'B';
  b[1] = 'M';
  PutLe32(b, 2, static_cast<std::uint32_t>(b.size()));
  PutLe32(b, 10, 54);
  PutLe32(b, 14, 40);
  PutLe32(b, 18, static_cast<std::uint32_t>(width));
  PutLe32(b, 22, static_cast<std::uint32_t>(height));
  PutLe16(b, 26, 1);
  PutLe16(b, 28, 24);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Rgb p = colour(x, y);
      std::uint8_t* d = b.data() + 54 + stride * (height - 1 - y) + x * 3;
      d[0] = p.b;
      d[1] = p.g;
      d[2] = p.r;
    }
  return b;
}

// The file without its segments of the given JPEG marker (e.g. 0xDB, the
// quantisation tables).
inline Bytes WithoutJpegSegments(const Bytes& jpeg, std::uint8_t marker) {
  Bytes out(jpeg.begin(), jpeg.begin() + 2);
  std::size_t i = 2;
  while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF && jpeg[i + 1] != 0xDA) {
    const std::size_t length = (jpeg[i + 2] << 8) | jpeg[i + 3];
    if (jpeg[i + 1] != marker) out.insert(out.end(), jpeg.begin() + i, jpeg.begin() + i + 2 + length);
    i += 2 + length;
  }
  out.insert(out.end(), jpeg.begin() + i, jpeg.end());
  return out;
}

}  // namespace test_support
