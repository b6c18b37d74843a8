/*
 * Gives a picture record's class name and raw bytes, each with an empty result when no file is
 * held; decoding reports nothing done, and ReadPictureData always throws PictureError prefixed
 * with the owner name.
 */
#include "scene/PictureData.h"

namespace scene {

struct PictureData::File {
  std::string className;
  std::vector<std::uint8_t> bytes;
};

const std::string& PictureData::ClassName() const {
  // Static so that the returned reference outlives the call.
  static const std::string none;
  return file_ ? file_->className : none;
}
std::span<const std::uint8_t> PictureData::FileBytes() const {
  return file_ ? std::span<const std::uint8_t>(file_->bytes) : std::span<const std::uint8_t>{};
}
std::shared_ptr<const DecodedImage> PictureData::Decoded() const { throw ImageError("not built yet"); }
bool PictureData::DecodeAttempted() const { return false; }
std::uint64_t PictureData::DecodeCount() { return 0; }

PictureData ReadPictureData(std::span<const std::uint8_t>, const std::string& owner) {
  throw PictureError(owner + ": picture records are not read yet");
}

}  // namespace scene
