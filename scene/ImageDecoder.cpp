/*
 * Every JPEG and BMP entry point throws ImageError without reading its bytes, including the size
 * and layout readers, so callers always reach their error path.
 */
#include "scene/ImageDecoder.h"

namespace scene {

DecodedImage ImageDecoder::DecodeJpeg(std::span<const std::uint8_t>) { throw ImageError("JPEG decoding not built yet"); }
void ImageDecoder::ReadJpegSize(std::span<const std::uint8_t>, int&, int&) { throw ImageError("not built yet"); }
DecodedImage ImageDecoder::DecodeBmp(std::span<const std::uint8_t>) { throw ImageError("BMP decoding not built yet"); }
BmpLayout ImageDecoder::ReadBmpLayout(std::span<const std::uint8_t>) { throw ImageError("not built yet"); }

}  // namespace scene
