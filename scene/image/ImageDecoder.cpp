/*
 * Turns JPEG and BMP file bytes into 8-bit RGB pixels, top row first, and reads their sizes
 * without decoding them. JPEG pixels come from libjpeg, whose fatal errors jump back through a
 * custom error manager and become an ImageError carrying the message number, while ReadJpegSize
 * walks the marker segments itself to find the frame header. For BMP, ReadBmpLayout checks the
 * headers and that the palette and pixel rows lie inside the file, and DecodeBmp then copies rows
 * using that layout with no further bounds checks. Both formats refuse pictures over kMaxPixels
 * through CheckPixelCount.
 */
#include "scene/image/ImageDecoder.h"

// libjpeg's header needs size_t and FILE declared first.
#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

namespace scene {

namespace {

// Little-endian: the bytes 0x34, 0x12 give 0x1234; Be16 below reads the same bytes big-endian as
// 0x3412.
std::uint32_t Le16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint32_t Be16(const std::uint8_t* p) { return (p[0] << 8) | p[1]; }

// Takes long long so the product of two int-sized sides cannot overflow: 8192 x 8192 is exactly
// 2^26 and passes, while 8193 x 8192 is refused.
void CheckPixelCount(long long width, long long height, const char* kind) {
  // Each side on its own too: a picture with one side 0 has no pixels, yet
  // its other side must still fit an int and not set a decoder walking
  // billions of empty rows.
  if (width * height > ImageDecoder::kMaxPixels || width > ImageDecoder::kMaxPixels ||
      height > ImageDecoder::kMaxPixels)
    throw ImageError(std::string(kind) + " of " + std::to_string(width) + " x " + std::to_string(height) +
                     " pixels is larger than the program accepts");
}

// libjpeg reports a fatal error by calling error_exit, which must not
// return; the default one ends the process. This one jumps back to the
// decode call with the message number instead.
struct JpegErrorManager {
  // pub must stay the first member: libjpeg keeps a pointer to it in cinfo->err, and JpegErrorExit
  // casts that pointer back to the whole struct to reach jump and code.
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  int code = 0;
};

extern "C" void JpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  err->code = err->pub.msg_code;
  std::longjmp(err->jump, 1);
}

// Warnings (corrupt data that libjpeg works around) and trace messages are ignored.
extern "C" void JpegEmitMessage(j_common_ptr, int) {}
extern "C" void JpegOutputMessage(j_common_ptr) {}

// Negative, so they stay apart from libjpeg's message numbers, which count up from 0.
constexpr int kTooLarge = -1;
constexpr int kNotRgb = -2;

// Decodes into *out. Returns 0, libjpeg's message number, or one of the
// codes above. Only plain C objects live in this frame, since a fatal error
// longjmps back into it; the pixels live in the caller's object.
int DecodeJpegInto(const std::uint8_t* data, std::size_t size, DecodedImage* out) {
  jpeg_decompress_struct cinfo;
  JpegErrorManager err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = JpegErrorExit;
  err.pub.emit_message = JpegEmitMessage;
  err.pub.output_message = JpegOutputMessage;
  // setjmp returns 0 on the first pass; it returns nonzero only when JpegErrorExit jumps back, and
  // then the decompressor is released and the stored message number returned.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return err.code;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  // Full size (scale 1/1), accurate integer IDCT and RGB output, matching the promise in the
  // header.
  cinfo.scale_num = 1;
  cinfo.scale_denom = 1;
  cinfo.do_fancy_upsampling = TRUE;
  cinfo.dct_method = JDCT_ISLOW;
  cinfo.out_color_space = JCS_RGB;
  cinfo.quantize_colors = FALSE;
  // Checked after reading the header and before jpeg_start_decompress allocates buffers; 10000 x
  // 10000 gives 100000000 pixels, above 67108864, so it returns kTooLarge.
  if (static_cast<long long>(cinfo.image_width) * cinfo.image_height > ImageDecoder::kMaxPixels) {
    jpeg_destroy_decompress(&cinfo);
    return kTooLarge;
  }
  jpeg_start_decompress(&cinfo);
  // The row stride below assumes three bytes per pixel, so any other component count is refused
  // before pixels are written.
  if (cinfo.output_components != 3) {
    jpeg_destroy_decompress(&cinfo);
    return kNotRgb;
  }
  out->width = static_cast<int>(cinfo.output_width);
  out->height = static_cast<int>(cinfo.output_height);
  out->rgb.assign(std::size_t(cinfo.output_width) * cinfo.output_height * 3, 0);
  const std::size_t stride = std::size_t(cinfo.output_width) * 3;
  // Row y of the output starts at stride * y; each jpeg_read_scanlines call fills one row and
  // advances output_scanline.
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out->rgb.data() + stride * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return 0;
}

}  // namespace

DecodedImage ImageDecoder::DecodeJpeg(std::span<const std::uint8_t> file) {
  DecodedImage image;
  const int code = DecodeJpegInto(file.data(), file.size(), &image);
  if (code == kTooLarge) throw ImageError("JPEG picture is larger than the program accepts");
  if (code == kNotRgb) throw ImageError("JPEG picture does not decode to RGB");
  if (code != 0) {
    char text[32];
    std::snprintf(text, sizeof text, "JPEG error #%d", code);
    throw ImageError(text);
  }
  return image;
}

// Each marker is 0xFF and a code byte; most are followed by a big-endian length that counts its
// own two bytes, so the loop hops segment by segment until a frame header appears.
void ImageDecoder::ReadJpegSize(std::span<const std::uint8_t> file, int& width, int& height) {
  const std::uint8_t* p = file.data();
  const std::size_t n = file.size();
  if (n < 2 || p[0] != 0xFF || p[1] != 0xD8) throw ImageError("not a JPEG file (no start-of-image marker)");
  std::size_t i = 2;
  for (;;) {
    // Markers may be preceded by any number of fill bytes 0xFF.
    if (i >= n || p[i] != 0xFF) throw ImageError("JPEG file ends or breaks off before its start-of-frame marker");
    while (i < n && p[i] == 0xFF) ++i;
    if (i >= n) throw ImageError("JPEG file ends before its start-of-frame marker");
    const std::uint8_t marker = p[i++];
    // TEM and the restart markers RST0 to RST7 stand alone, with no length to skip.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length field
    // End of image, start of scan, a second start of image or a stuffed 0x00 before any frame
    // header means none will follow.
    if (marker == 0xD9 || marker == 0xDA || marker == 0xD8 || marker == 0x00)
      throw ImageError("JPEG file has no start-of-frame marker before its image data");
    if (i + 2 > n) throw ImageError("JPEG segment length runs past the end of the file");
    const std::size_t length = Be16(p + i);
    if (length < 2 || i + length > n) throw ImageError("JPEG segment length runs past the end of the file");
    // SOF0 to SOF15, leaving out 0xC4, 0xC8 and 0xCC, which share that range but carry no frame
    // header.
    const bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (startOfFrame) {
      // The frame header is precision (1 byte), height and width (2 bytes each), component count,
      // then 3 bytes per component: three components give a length of 8 + 9 = 17.
      if (length < 8) throw ImageError("JPEG start-of-frame segment is too short");
      const std::uint8_t* sof = p + i + 2;
      const int h = static_cast<int>(Be16(sof + 1));
      const int w = static_cast<int>(Be16(sof + 3));
      const int components = sof[5];
      if (components < 1 || components > 4 || length != 8 + 3u * components)
        throw ImageError("JPEG start-of-frame segment is malformed");
      // A side of 0 is an empty picture, not an error: it is never decoded and
      // its object is drawn untextured, as for a bitmap without pixels.
      CheckPixelCount(w, h, "JPEG picture");
      width = w;
      height = h;
      return;
    }
    // The length includes its own two bytes, so this lands on the next marker.
    i += length;
  }
}

BmpLayout ImageDecoder::ReadBmpLayout(std::span<const std::uint8_t> file) {
  const std::uint8_t* p = file.data();
  const std::size_t n = file.size();
  // 18 bytes cover the 14-byte file header and the 4-byte info header size.
  if (n < 18 || p[0] != 'B' || p[1] != 'M') throw ImageError("not a BMP file (no \"BM\" header)");
  const std::uint32_t pixelOffset = Le32(p + 10);
  const std::uint32_t headerSize = Le32(p + 14);
  // 12 is the small core header with 16-bit fields; sizes of 40 and up begin with the same fields,
  // read at the same offsets.
  if (headerSize != 12 && headerSize < 40) throw ImageError("BMP info header of unknown size " + std::to_string(headerSize));
  // Added in 64 bits so a header size near 2^32 cannot wrap past the check.
  if (std::uint64_t(14) + headerSize > n) throw ImageError("BMP info header runs past the end of the file");
  const std::uint8_t* info = p + 14;

  BmpLayout layout;
  long long width, height;
  std::uint32_t planes, bits, compression = 0, colorsUsed = 0;
  if (headerSize == 12) {
    width = Le16(info + 4);
    height = Le16(info + 6);
    planes = Le16(info + 8);
    bits = Le16(info + 10);
    layout.paletteEntrySize = 3;
  } else {
    // Read as signed 32-bit: a negative height marks rows stored top first.
    width = static_cast<std::int32_t>(Le32(info + 4));
    height = static_cast<std::int32_t>(Le32(info + 8));
    planes = Le16(info + 12);
    bits = Le16(info + 14);
    compression = Le32(info + 16);
    colorsUsed = Le32(info + 32);
    layout.paletteEntrySize = 4;
  }
  if (planes != 1) throw ImageError("BMP has " + std::to_string(planes) + " planes");
  if (bits != 8 && bits != 24) throw ImageError("BMP with " + std::to_string(bits) + " bits per pixel is not supported");
  if (compression != 0) throw ImageError("compressed BMP is not supported");
  if (width < 0) throw ImageError("BMP has a negative width");
  layout.topDown = height < 0;
  // height is long long, so negating the smallest 32-bit value does not overflow.
  if (height < 0) height = -height;
  CheckPixelCount(width, height, "BMP picture");
  layout.width = static_cast<int>(width);
  layout.height = static_cast<int>(height);
  layout.bitsPerPixel = static_cast<int>(bits);
  layout.paletteOffset = 14 + std::size_t(headerSize);

  if (bits == 8) {
    if (colorsUsed > 256) throw ImageError("BMP palette of " + std::to_string(colorsUsed) + " entries (at most 256)");
    // A count of 0, which the core header always leaves, means the full 256 entries.
    layout.paletteEntries = colorsUsed == 0 ? 256 : static_cast<int>(colorsUsed);
    const std::uint64_t paletteEnd =
        layout.paletteOffset + std::uint64_t(layout.paletteEntries) * std::uint64_t(layout.paletteEntrySize);
    if (paletteEnd > pixelOffset || paletteEnd > n)
      throw ImageError("BMP palette of " + std::to_string(layout.paletteEntries) +
                       " entries runs into the pixels or past the end of the file");
  }
  if (pixelOffset < layout.paletteOffset || pixelOffset > n)
    throw ImageError("BMP pixel offset " + std::to_string(pixelOffset) + " lies outside the file");
  layout.pixelOffset = pixelOffset;
  // Rows are padded to 4 bytes: width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12 bytes, at 8 bits
  // (24 + 31) / 32 * 4 = 4.
  layout.rowStride = static_cast<std::size_t>(((width * bits + 31) / 32) * 4);
  const std::uint64_t pixelBytes = std::uint64_t(layout.rowStride) * std::uint64_t(height);
  // pixelOffset was checked to be at most n, so n - pixelOffset in the message cannot wrap.
  if (pixelOffset + pixelBytes > n)
    throw ImageError("BMP pixel rows need " + std::to_string(pixelBytes) + " bytes, the file holds " +
                     std::to_string(n - pixelOffset));
  return layout;
}

DecodedImage ImageDecoder::DecodeBmp(std::span<const std::uint8_t> file) {
  const BmpLayout layout = ReadBmpLayout(file);
  DecodedImage image;
  image.width = layout.width;
  image.height = layout.height;
  // A side of 0 keeps the size but leaves rgb empty.
  if (layout.width == 0 || layout.height == 0) return image;
  image.rgb.resize(std::size_t(layout.width) * layout.height * 3);
  const std::uint8_t* palette = file.data() + layout.paletteOffset;
  for (int y = 0; y < layout.height; ++y) {
    // Without topDown the bottom row is stored first, so output row y reads stored row height - 1
    // - y.
    const int stored = layout.topDown ? y : layout.height - 1 - y;
    const std::uint8_t* src = file.data() + layout.pixelOffset + layout.rowStride * std::size_t(stored);
    std::uint8_t* dst = image.rgb.data() + std::size_t(y) * layout.width * 3;
    for (int x = 0; x < layout.width; ++x, dst += 3) {
      if (layout.bitsPerPixel == 8) {
        const int index = src[x];
        if (index >= layout.paletteEntries) {
          // An index past the stored palette has no colour: black.
          dst[0] = dst[1] = dst[2] = 0;
          continue;
        }
        const std::uint8_t* entry = palette + std::size_t(index) * layout.paletteEntrySize;
        // Palette entries and 24-bit pixels hold blue, green, red; they are written out in reverse
        // as red, green, blue.
        dst[0] = entry[2];
        dst[1] = entry[1];
        dst[2] = entry[0];
      } else {
        const std::uint8_t* bgr = src + std::size_t(x) * 3;
        dst[0] = bgr[2];
        dst[1] = bgr[1];
        dst[2] = bgr[0];
      }
    }
  }
  return image;
}

}  // namespace scene
