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

// The next mipmap level of a srcWidth x srcHeight RGBA image: each side halved
// (a side of 1 stays 1), every pixel made from the 2 x 2 pixels it covers (2
// where a side is 1) as the mean of each row's pair, then the mean of those
// two, each rounded half up: the levels a software renderer's own generation
// gives, so the picture is the same whoever makes them. dst holds
// max(srcWidth / 2, 1) x max(srcHeight / 2, 1) pixels. An odd side's last row
// or column is dropped.
void HalveImageRGBA(const std::uint8_t* src, int srcWidth, int srcHeight, std::uint8_t* dst);

}  // namespace scene
