#pragma once
// Rescaling of a 32-bit RGBA image to a texture's power-of-two size: linear
// interpolation where an axis grows, a box filter where it shrinks (as GLU's
// gluScaleImage does), done separably on the CPU so that a reel strip costs a
// millisecond or two rather than tens.
#include <cstdint>

namespace scene {

// src: srcWidth x srcHeight RGBA pixels, rows packed; dst: dstWidth x dstHeight.
// Row order is kept (the first row of src maps onto the first row of dst).
void ScaleImageRGBA(const std::uint8_t* src, int srcWidth, int srcHeight, std::uint8_t* dst, int dstWidth,
                    int dstHeight);

}  // namespace scene
