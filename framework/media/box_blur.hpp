#pragma once
// The normalised box blur of an RGBA image mirrored at its edges without repeating the edge pixel
// (OpenCV's BORDER_REFLECT_101), for kernels that OpenCV's box filter cannot take within bounded
// memory. Internal to framework/media.
#include "framework/media/image.hpp"

namespace hvn::detail {

// Above this many pixels a kernel's sums are kept in double by OpenCV, which the own pass
// reproduces exactly; from 2^31 on, OpenCV's int product of the sides overflows.
inline constexpr int64 MaxOpenCVBoxKernelPixels = int64{1} << 23;
// What OpenCV's box filter may hold for a kernel: it keeps kernel-height rows of sums as wide as
// the image (up to 32 bytes a pixel) and a source row as wide as image and kernel together.
inline constexpr int64 MaxOpenCVBoxFilterBytes = int64{16} << 20;

// Whether a kernel of width x height (odd sides) on an image `imageWidth` wide is past what the
// bounds above let OpenCV take.
bool BoxBlurNeedsOwnPass(int64 imageWidth, int64 width, int64 height);

// The blur of source with a kernel of (2 horizontal + 1) x (2 vertical + 1) pixels into
// destination (of source's size): each channel the exact sum over the mirrored window, times
// 1 / the kernel's pixels in double, rounded to nearest (ties to even), as OpenCV rounds its
// double sums. O(width + height) memory and O(width x height) time whatever the radii; a kernel
// wider than the image takes its mirrored pixels as often as they repeat.
void BoxBlurOwnPass(const Image& source, Image& destination, int32 horizontal, int32 vertical);

} // namespace hvn::detail
