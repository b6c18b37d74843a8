// JPEG files through the decoder behind texture building: the header scan
// that gives a picture its size at load time, then the full libjpeg decode
// with the error manager that must hand control back instead of exiting.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scene/image/ImageDecoder.h"
#include "tests/fuzz/FuzzChecks.h"

using test_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> file(data, data + size);
  int width = 0, height = 0;
  try {
    scene::ImageDecoder::ReadJpegSize(file, width, height);
  } catch (const scene::ImageError&) {
    return 0;  // refused at load time: the program never decodes it
  }
  Require(width >= 0 && height >= 0, "an accepted JPEG header has no negative side");
  if (width == 0 || height == 0) return 0;  // an empty picture: never decoded
  if (static_cast<long long>(width) * height > scene::ImageDecoder::kMaxPixels) test_support::Broken("size cap kept");
  if (static_cast<long long>(width) * height > test_support::kDecodeBudgetPixels) return 0;

  try {
    const scene::DecodedImage image = scene::ImageDecoder::DecodeJpeg(file);
    test_support::CheckImage(image);
  } catch (const scene::ImageError& e) {
    const std::string message = e.what();
    Require(message.rfind("JPEG", 0) == 0, "a decode failure is a JPEG error");
  }
  return 0;
}
