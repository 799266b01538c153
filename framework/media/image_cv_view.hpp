#pragma once
// An OpenCV matrix laid over an Image's own pixels: 8-bit, 4 channels in the image's R, G, B, A
// order, row step width x 4. Writing through it writes the image. Internal to framework/media.
#include <opencv2/core/mat.hpp>

#include "framework/media/image.hpp"

namespace hvn::detail {

inline cv::Mat RGBAView(Image& image) {
    return cv::Mat(image.height(), image.width(), CV_8UC4, image.data(), image.stride());
}

// The colour as the scalar OpenCV draws with into an RGBAView.
inline cv::Scalar RGBAScalar(const Color& color) { return cv::Scalar(color.r, color.g, color.b, color.a); }

} // namespace hvn::detail
