// The colour filters, box blur and flood fill of Image. The blur and the flood fill run on
// OpenCV's imgproc (a blur past what OpenCV takes in bounded memory on an own pass of the same
// sums, box_blur.cpp); the colour filters are single passes over the pixels.
#include <algorithm>
#include <cstdint>

#include <opencv2/imgproc.hpp>

#include "framework/media/box_blur.hpp"
#include "framework/media/image.hpp"
#include "framework/media/image_cv_view.hpp"

namespace hvn {
namespace {

// The weights add up to slightly less than 1 in double, so truncating greys can lose one.
inline double Luma(const Color& c) noexcept { return (0.299 * c.r + 0.587 * c.g) + 0.114 * c.b; }

inline uint8 ClipFilter(double v) noexcept {
    if (v >= 255.0) return 255;
    if (v <= 0.0) return 0;
    return static_cast<uint8>(v);
}

} // namespace

Image& Image::grayscale() noexcept {
    for (Color& c : m_pixels) {
        const uint8 v = static_cast<uint8>(Luma(c));
        c.r = c.g = c.b = v;
    }
    return *this;
}

Image& Image::negate() noexcept {
    for (Color& c : m_pixels) {
        c.r = static_cast<uint8>(255 - c.r);
        c.g = static_cast<uint8>(255 - c.g);
        c.b = static_cast<uint8>(255 - c.b);
    }
    return *this;
}

Image& Image::sepia(int32 level) noexcept {
    const double l = std::clamp(level, 0, 255);
    const double tr = 0.956 * l, tg = 0.274 * l, tb = -1.108 * l;
    for (Color& c : m_pixels) {
        const double y = Luma(c);
        c.r = ClipFilter(y + tr);
        c.g = ClipFilter(y + tg);
        c.b = ClipFilter(y + tb);
    }
    return *this;
}

Image& Image::blur(int32 horizontal, int32 vertical) {
    if (isEmpty() || horizontal < 0 || vertical < 0 || (horizontal == 0 && vertical == 0)) return *this;
    Image blurred(m_width, m_height);
    const int64 kernelWidth = 2 * int64(horizontal) + 1, kernelHeight = 2 * int64(vertical) + 1;
    // OpenCV's box filter holds kernel-height rows of sums: a kernel as large as the blur word of a
    // capture asks (65,535 a side) took it to 2.35 GiB at a 4096 x 2304 screen.
    if (detail::BoxBlurNeedsOwnPass(int64(m_width), kernelWidth, kernelHeight)) {
        detail::BoxBlurOwnPass(*this, blurred, horizontal, vertical);
    } else {
        cv::Mat destination = detail::RGBAView(blurred);
        cv::blur(detail::RGBAView(*this), destination, cv::Size(int(kernelWidth), int(kernelHeight)),
                 cv::Point(-1, -1), cv::BORDER_REFLECT_101);
    }
    *this = std::move(blurred);
    return *this;
}

Image& Image::floodFill(const Point& pos, const Color& color, FloodFillConnectivity connectivity,
                        int32 lowerDifference, int32 upperDifference) {
    if (isEmpty() || pos.x < 0 || pos.y < 0 || pos.x >= width() || pos.y >= height()) return *this;
    // OpenCV takes a fill colour for 3-channel images only: fill a B, G, R copy and copy it back,
    // so alpha stays as it was.
    cv::Mat bgr(height(), width(), CV_8UC3);
    const std::size_t count = m_pixels.size();
    uint8* p = bgr.ptr<uint8>(0);
    for (std::size_t i = 0; i < count; ++i, p += 3) {
        p[0] = m_pixels[i].b;
        p[1] = m_pixels[i].g;
        p[2] = m_pixels[i].r;
    }
    // Mask fill value 255 (unused without a mask) and the fixed range: every pixel is compared
    // with the seed, not with its neighbour.
    const int flags = static_cast<int>(connectivity) | (255 << 8) | cv::FLOODFILL_FIXED_RANGE;
    cv::floodFill(bgr, cv::Point(pos.x, pos.y), cv::Scalar(color.b, color.g, color.r, 0), nullptr,
                  cv::Scalar::all(lowerDifference), cv::Scalar::all(upperDifference), flags);
    p = bgr.ptr<uint8>(0);
    for (std::size_t i = 0; i < count; ++i, p += 3) {
        m_pixels[i].b = p[0];
        m_pixels[i].g = p[1];
        m_pixels[i].r = p[2];
    }
    return *this;
}

} // namespace hvn
