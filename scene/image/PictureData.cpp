/*
 * Turns a stored picture record into a PictureData. ReadPictureData checks the record's header,
 * reads the picture's size from the JPEG or BMP header, then looks in the registry for a File with
 * the same class name and bytes, sharing it or adding a new one. The registry holds only weak
 * references, so a File lives while some PictureData holds it, and its entry is pruned when a
 * later lookup finds it expired. Decoded() fills the shared File on first use, so every picture
 * sharing it sees the same pixels or the same error.
 */
#include "scene/image/PictureData.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace scene {

// One picture file, shared by every picture with the same bytes, with its
// decoded pixels once they have been asked for.
struct PictureData::File {
  std::string className;
  std::vector<std::uint8_t> bytes;
  bool decodeAttempted = false;
  std::shared_ptr<const DecodedImage> decoded;
  std::string decodeError;
};

namespace {

// Counts decode attempts, successful or not, over all pictures; each File adds at most one.
std::uint64_t decodeCount = 0;

// Files by a hash of their bytes; identical files are kept once while
// anything uses them. Pictures are read and decoded on the main thread only.
using FileRegistry = std::unordered_multimap<std::size_t, std::weak_ptr<PictureData::File>>;

FileRegistry& Registry() {
  static FileRegistry registry;
  return registry;
}

// Mixing in the class name keeps the same bytes under another class name apart; a collision only
// costs a full comparison in ReadPictureData.
std::size_t HashBytes(const std::string& className, std::span<const std::uint8_t> bytes) {
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return std::hash<std::string_view>()(view) ^ (std::hash<std::string>()(className) << 1);
}

// A class name as it can appear in a message: printable ASCII, the rest as '?'.
std::string Printable(std::span<const std::uint8_t> bytes) {
  std::string s;
  for (std::uint8_t c : bytes) s += (c >= 0x20 && c < 0x7F) ? char(c) : '?';
  return s;
}

// Assembles four bytes least significant first: 10 27 00 00 (hex) gives 0x2710, which is 10000.
std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

}  // namespace

const std::string& PictureData::ClassName() const {
  static const std::string none;
  return file_ ? file_->className : none;
}

std::span<const std::uint8_t> PictureData::FileBytes() const {
  return file_ ? std::span<const std::uint8_t>(file_->bytes) : std::span<const std::uint8_t>{};
}

std::shared_ptr<const DecodedImage> PictureData::Decoded() const {
  // An empty picture gets a fresh empty image on each call and never counts as a decode.
  if (!file_ || Empty()) return std::make_shared<DecodedImage>();
  if (!file_->decodeAttempted) {
    file_->decodeAttempted = true;
    ++decodeCount;
    try {
      auto image = std::make_shared<DecodedImage>(format_ == Format::Jpeg ? ImageDecoder::DecodeJpeg(file_->bytes)
                                                                          : ImageDecoder::DecodeBmp(file_->bytes));
      // The decoded size must match the size read from the header at load time, so Width() and
      // Height() stay true for the pixels handed out.
      if (image->width != width_ || image->height != height_)
        throw ImageError("picture decodes to " + std::to_string(image->width) + " x " + std::to_string(image->height) +
                         " pixels, its header says " + std::to_string(width_) + " x " + std::to_string(height_));
      file_->decoded = std::move(image);
    } catch (const ImageError& e) {
      file_->decodeError = e.what();
    }
  }
  if (!file_->decoded) throw ImageError(file_->decodeError);
  return file_->decoded;
}

bool PictureData::DecodeAttempted() const {
  return file_ && file_->decodeAttempted;
}

std::uint64_t PictureData::DecodeCount() { return decodeCount; }

PictureData ReadPictureData(std::span<const std::uint8_t> record, const std::string& owner) {
  auto refuse = [&](const std::string& what) -> PictureError {
    return PictureError(owner + ": Material.Texture.Image.Picture.Data: " + what);
  };
  const std::size_t n = record.size();
  if (n == 0) throw refuse("picture record is empty");
  const std::size_t nameLength = record[0];
  // Length byte, name, 4-byte count: for "TJPEGImage" that is 1 + 10 + 4 = 15 bytes before the
  // file.
  const std::size_t headerLength = 1 + nameLength + 4;
  if (n < headerLength)
    throw refuse("picture record is truncated: " + std::to_string(n) + " bytes, its header needs " +
                 std::to_string(headerLength));
  const std::string className = Printable(record.subspan(1, nameLength));
  PictureData::Format format;
  if (className == "TJPEGImage")
    format = PictureData::Format::Jpeg;
  else if (className == "TBitmap")
    format = PictureData::Format::Bmp;
  else
    throw refuse("unknown picture class '" + className + "'");
  const std::uint32_t count = Le32(record.data() + 1 + nameLength);
  const std::size_t available = n - headerLength;
  // The count must match the rest of the record exactly: with 15 header bytes and a 1015-byte
  // record, only a count of 1000 passes.
  if (count > available)
    throw refuse("picture byte count " + std::to_string(count) + " runs past the record (" +
                 std::to_string(available) + " bytes follow)");
  if (count < available)
    throw refuse("picture record has " + std::to_string(available - count) + " bytes after its picture");

  PictureData picture;
  picture.format_ = format;
  // The format is kept but no File is made, so Empty() holds and Decoded() never decodes.
  if (count == 0) return picture;  // an empty picture: no image, no error
  const std::span<const std::uint8_t> bytes = record.subspan(headerLength, count);
  try {
    if (format == PictureData::Format::Jpeg) {
      ImageDecoder::ReadJpegSize(bytes, picture.width_, picture.height_);
    } else {
      const BmpLayout layout = ImageDecoder::ReadBmpLayout(bytes);
      picture.width_ = layout.width;
      picture.height_ = layout.height;
    }
  } catch (const ImageError& e) {
    throw refuse(e.what());
  }

  FileRegistry& registry = Registry();
  const std::size_t hash = HashBytes(className, bytes);
  auto [first, last] = registry.equal_range(hash);
  // Walks every entry with this hash, erasing expired ones in passing; a live one is reused only
  // when class name and bytes are equal, since different files can share a hash.
  for (auto it = first; it != last;) {
    std::shared_ptr<PictureData::File> file = it->second.lock();
    if (!file) {
      it = registry.erase(it);
      continue;
    }
    if (file->className == className && std::equal(file->bytes.begin(), file->bytes.end(), bytes.begin(), bytes.end())) {
      picture.file_ = std::move(file);
      return picture;
    }
    ++it;
  }
  // No match, so the bytes are copied into a new File whose entry stays until it expires and a
  // later lookup prunes it.
  auto file = std::make_shared<PictureData::File>();
  file->className = className;
  file->bytes.assign(bytes.begin(), bytes.end());
  registry.emplace(hash, file);
  picture.file_ = std::move(file);
  return picture;
}

}  // namespace scene
