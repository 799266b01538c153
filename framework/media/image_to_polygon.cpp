// Image outlines: a threshold mask at twice the resolution, traced by OpenCV's contour finder,
// each contour repaired into valid polygons and scaled back to pixel units.
#include <cmath>
#include <numbers>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "framework/math/polygon.hpp"
#include "framework/media/image.hpp"
#include "framework/media/image_mask.hpp"

namespace hvn {
namespace detail {
namespace {

// Writes through row pointers and never allocates, so `out` must already have its doubled size.
// Pixel (3, 1) fills columns 6 and 7 of rows 2 and 3.
template <class Channel>
void Threshold2x(const Image& source, uint32 threshold, cv::Mat& out, Channel channel) {
    if (source.isEmpty()) return;
    for (int32 y = 0; y < source.height(); ++y) {
        const Color* row = source[static_cast<std::size_t>(y)];
        uint8* top = out.ptr<uint8>(2 * y);
        uint8* bottom = out.ptr<uint8>(2 * y + 1);
        for (int32 x = 0; x < source.width(); ++x) {
            const uint8 v = threshold < channel(row[x]) ? 255 : 0;
            top[2 * x] = top[2 * x + 1] = bottom[2 * x] = bottom[2 * x + 1] = v;
        }
    }
}

// Walking backwards flips the winding OpenCV gave the contour. Outer rings and holes both pass
// through here, so they stay opposite to each other.
Array<Vec2> ReversedRing(const std::vector<cv::Point>& contour) {
    Array<Vec2> ring;
    ring.reserve(contour.size());
    for (auto it = contour.rbegin(); it != contour.rend(); ++it) ring.emplace_back(it->x, it->y);
    return ring;
}

// A ring that passes through one cell corner twice is not valid; every repeat is moved half a
// unit sideways (the direction to its predecessor turned by +90 degrees).
void SeparateRepeatedVertices(Array<Vec2>& ring) {
    const double s = std::sin(std::numbers::pi / 2), c = std::cos(std::numbers::pi / 2);
    // The first visit to a corner keeps its place and later ones move. With predecessor (4, 2), a
    // repeated (2, 2) has d = (2, 0), so u = (0.5, 0) turns into (0, 0.5) and the vertex becomes
    // (2, 2.5).
    for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
        for (std::size_t k = i + 1; k < ring.size(); ++k) {
            if (ring[k] != ring[i]) continue;
            const Vec2 d = ring[k - 1] - ring[k];
            const double length = d.length();
            if (length == 0) continue;  // a repeat of its own predecessor has no direction to move in
            const Vec2 u = d / length * 0.5;
            ring[k] += Vec2(u.x * c - u.y * s, u.x * s + u.y * c);
        }
    }
}

void AppendRepaired(MultiPolygon& out, const Array<Vec2>& outer, const Array<Array<Vec2>>& holes) {
    // One traced ring can come back as several polygons, so the output count need not match the
    // contour count.
    for (Polygon& polygon : Polygon::Repair(outer, holes)) {
        if (!polygon.isEmpty()) out.push_back(std::move(polygon));
    }
}

MultiPolygon Trace(const Image& image, uint32 threshold, bool allowHoles, bool alpha) {
    // Doubling gives a lone pixel a 2 x 2 block, whose contour has four corners; at single
    // resolution it would be one point and be dropped as too short. An empty image makes an empty
    // mask, for which both tracers return no polygons.
    cv::Mat mask(2 * image.height(), 2 * image.width(), CV_8UC1);
    if (alpha) ThresholdAlpha2x(image, threshold, mask);
    else ThresholdRed2x(image, threshold, mask);
    MultiPolygon polygons = allowHoles ? MaskToPolygonsWithHoles(mask) : MaskToPolygons(mask);
    // Contours run through cell coordinates, so a lone pixel at column 3 spans cells 6 to 7 and
    // ends up as 3.0 to 3.5.
    polygons.scale(0.5);
    return polygons;
}

} // namespace

void ThresholdAlpha2x(const Image& source, uint32 threshold, cv::Mat& out) {
    Threshold2x(source, threshold, out, [](const Color& c) { return c.a; });
}

void ThresholdRed2x(const Image& source, uint32 threshold, cv::Mat& out) {
    Threshold2x(source, threshold, out, [](const Color& c) { return c.r; });
}

MultiPolygon MaskToPolygons(const cv::Mat& mask) {
    MultiPolygon out;
    if (mask.empty()) return out;
    std::vector<std::vector<cv::Point>> contours;
    try {
        // RETR_EXTERNAL reports just the outermost contours, so holes, and anything lying inside
        // them, are covered by the outer polygon.
        cv::findContours(mask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE, cv::Point(0, 0));
    } catch (const cv::Exception&) {
        return out;
    }
    for (const auto& contour : contours) {
        if (contour.size() >= 3) AppendRepaired(out, ReversedRing(contour), {});
    }
    return out;
}

MultiPolygon MaskToPolygonsWithHoles(const cv::Mat& mask) {
    MultiPolygon out;
    if (mask.empty()) return out;
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> hierarchy;
    try {
        // RETR_CCOMP sorts contours into two levels: outer boundaries and their holes. An island
        // inside a hole is again an outer boundary and becomes a polygon of its own. Link 0 of a
        // hierarchy entry is the next sibling, link 2 the first child.
        cv::findContours(mask, contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE, cv::Point(0, 0));
    } catch (const cv::Exception&) {
        return out;
    }
    const int count = static_cast<int>(contours.size());
    const auto valid = [count](int i) { return i >= 0 && i < count; };
    // Sibling links are followed at most `count` times, so a damaged hierarchy cannot loop.
    int steps = 0;
    for (int i = count > 0 ? 0 : -1; valid(i) && steps++ < count; i = hierarchy[i][0]) {
        if (contours[i].size() < 3) continue;
        Array<Vec2> outer = ReversedRing(contours[i]);
        SeparateRepeatedVertices(outer);
        Array<Array<Vec2>> holes;
        int holeSteps = 0;
        for (int h = hierarchy[i][2]; valid(h) && holeSteps++ < count; h = hierarchy[h][0]) {
            holes.push_back(ReversedRing(contours[h]));
        }
        AppendRepaired(out, outer, holes);
    }
    return out;
}

Polygon SelectLargestPolygon(const MultiPolygon& polygons) {
    if (polygons.empty()) return {};
    if (polygons.size() == 1) return polygons.front();
    double best = 0;
    std::size_t index = 0;
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        const double area = polygons[i].area();
        // Strictly greater keeps the earlier of equals, and when no area exceeds 0 the first
        // polygon is returned.
        if (area > best) {
            best = area;
            index = i;
        }
    }
    return polygons[index];
}

} // namespace detail

MultiPolygon Image::alphaToPolygons(uint32 threshold, bool allowHoles) const {
    return detail::Trace(*this, threshold, allowHoles, true);
}

// Reads the red channel alone, so on a coloured image the outline follows red, not brightness.
MultiPolygon Image::grayscaleToPolygons(uint32 threshold, bool allowHoles) const {
    return detail::Trace(*this, threshold, allowHoles, false);
}

Polygon Image::alphaToPolygon(uint32 threshold, bool allowHoles) const {
    return detail::SelectLargestPolygon(alphaToPolygons(threshold, allowHoles));
}

// Moves the origin from the image's corner to its centre: for a 10 x 6 image every vertex shifts
// by (-5, -3).
Polygon Image::alphaToPolygonCentered(uint32 threshold, bool allowHoles) const {
    return alphaToPolygon(threshold, allowHoles).movedBy(-width() * 0.5, -height() * 0.5);
}

Polygon Image::grayscaleToPolygon(uint32 threshold, bool allowHoles) const {
    return detail::SelectLargestPolygon(grayscaleToPolygons(threshold, allowHoles));
}

Polygon Image::grayscaleToPolygonCentered(uint32 threshold, bool allowHoles) const {
    return grayscaleToPolygon(threshold, allowHoles).movedBy(-width() * 0.5, -height() * 0.5);
}

} // namespace hvn
