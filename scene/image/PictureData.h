#pragma once
// A picture as the scene stores it: the whole JPEG or BMP file, its size read
// from the header at load time, and its pixels decoded only when a texture
// is first built from it.
//
// Stored record layout: one byte with the length of the class name, the class
// name ("TJPEGImage" or "TBitmap"), a 32-bit little-endian byte count, then
// exactly that many bytes of the picture file.
//
// Pictures with identical file bytes share one file copy and one decoded
// image, so the five objects carrying the same reel strip decode it once.
// Main thread only, like the rest of the scene: nothing here is locked.
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "scene/image/ImageDecoder.h"

namespace scene {

class PictureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PictureData {
 public:
  enum class Format { None, Jpeg, Bmp };

  PictureData() = default;  // the empty picture: no file, size 0 x 0

  Format GetFormat() const { return format_; }
  const std::string& ClassName() const;
  std::span<const std::uint8_t> FileBytes() const;
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }

  // The decoded pixels, decoded on the first call and kept for later ones
  // (also by every picture with the same file bytes). A failed decode throws
  // ImageError, on this call and every later one, without decoding again.
  std::shared_ptr<const DecodedImage> Decoded() const;
  // Whether the pixels have been decoded (or failed to decode) already.
  bool DecodeAttempted() const;
  // Identifies the file bytes: equal for pictures with identical files.
  const void* Identity() const { return file_.get(); }

  // How many decodes have been run in this process (tests and benchmarks).
  static std::uint64_t DecodeCount();

  struct File;  // the shared file bytes and decoded pixels

 private:
  friend PictureData ReadPictureData(std::span<const std::uint8_t> record, const std::string& owner);
  Format format_ = Format::None;
  int width_ = 0;
  int height_ = 0;
  std::shared_ptr<File> file_;
};

// Reads one stored record. owner names the object in errors. Throws
// PictureError, naming the object and what is wrong, for a truncated record,
// a byte count running past the record or short of its end, an unknown class
// name or a file whose header is not a valid JPEG or BMP. A record whose byte
// count is 0 is the empty picture.
PictureData ReadPictureData(std::span<const std::uint8_t> record, const std::string& owner);

}  // namespace scene
