// A stored picture record as the scene loader meets it: read the record,
// then decode its picture as the first texture build would. Damaged records
// must be refused with PictureError naming the object, damaged pictures must
// fail with ImageError, and nothing may read outside the bytes given.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scene/image/PictureData.h"
#include "tests/fuzz/FuzzChecks.h"

using test_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An exact-size copy, so a read one byte past the record is caught.
  const std::vector<std::uint8_t> record(data, data + size);
  const std::string owner = "GLCylinder7";
  scene::PictureData picture;
  try {
    picture = scene::ReadPictureData(record, owner);
  } catch (const scene::PictureError& e) {
    const std::string message = e.what();
    Require(message.rfind(owner + ": Material.Texture.Image.Picture.Data: ", 0) == 0, "refusal names the object");
    return 0;
  }

  Require(picture.GetFormat() != scene::PictureData::Format::None, "an accepted record has a picture class");
  // An empty picture (byte count 0) keeps no file and no class name.
  if (!picture.FileBytes().empty())
    Require(1 + picture.ClassName().size() + 4 + picture.FileBytes().size() == size,
            "an accepted record is exactly header plus file");
  Require(picture.Width() >= 0 && picture.Height() >= 0, "picture sizes are not negative");
  if (picture.Empty()) {
    Require(picture.Decoded()->rgb.empty(), "an empty picture decodes to no pixels");
    return 0;
  }
  if (static_cast<long long>(picture.Width()) * picture.Height() > test_support::kDecodeBudgetPixels) return 0;

  // Decoded twice: the second answer comes from the first, good or bad.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      const auto image = picture.Decoded();
      test_support::CheckImage(*image);
      Require(image->width == picture.Width() && image->height == picture.Height(),
              "the decoded size is the size read from the header");
    } catch (const scene::ImageError&) {
      Require(picture.DecodeAttempted(), "a failed decode is remembered");
    }
  }
  return 0;
}
