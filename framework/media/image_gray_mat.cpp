/*
 * Converts colour pixels to 8-bit grey straight into an OpenCV matrix, in one pass when the matrix
 * rows lie back to back and row by row when they are padded.
 */
#include "framework/media/image_gray_mat.hpp"

#include "framework/media/image.hpp"

namespace hvn {

namespace {

inline uint8 Grey(const Color& c) noexcept {
    // The cast drops the fraction instead of rounding: pure red at 255 gives 76.245 and is stored
    // as 76.
    return static_cast<uint8>(static_cast<int32>(0.299 * c.r + 0.587 * c.g + 0.114 * c.b));
}

} // namespace

void ImageToGrayMat(const Image& image, cv::Mat& grey) {
    if (image.isEmpty()) return;
    grey.create(image.height(), image.width(), CV_8UC1);
    const size_t width = static_cast<size_t>(image.width());
    if (grey.isContinuous()) {
        const Color* src = image.data();
        uint8* dst = grey.ptr<uint8>(0);
        for (size_t i = 0, n = width * static_cast<size_t>(image.height()); i < n; ++i) dst[i] = Grey(src[i]);
        return;
    }
    for (int32 y = 0; y < image.height(); ++y) {
        const Color* src = image[static_cast<size_t>(y)];
        uint8* dst = grey.ptr<uint8>(y);
        for (size_t x = 0; x < width; ++x) dst[x] = Grey(src[x]);
    }
}

} // namespace hvn
