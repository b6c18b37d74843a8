// Windows bitmap files through the reader behind texture building: the
// layout check at load time, then the palette or true-colour decode, which
// trusts the layout for every pixel it reads.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "scene/image/ImageDecoder.h"
#include "tests/fuzz/FuzzChecks.h"

using test_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> file(data, data + size);
  scene::BmpLayout layout;
  try {
    layout = scene::ImageDecoder::ReadBmpLayout(file);
  } catch (const scene::ImageError&) {
    return 0;
  }
  test_support::CheckBmpLayout(layout, size);

  const scene::DecodedImage image = scene::ImageDecoder::DecodeBmp(file);
  Require(image.width == layout.width && image.height == layout.height, "decode keeps the layout's size");
  if (layout.width > 0 && layout.height > 0) test_support::CheckImage(image);
  else Require(image.rgb.empty(), "a bitmap without pixels decodes to none");
  return 0;
}
