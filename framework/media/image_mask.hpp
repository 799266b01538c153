#pragma once
// Threshold masks at twice an image's resolution, for tracing outlines with OpenCV.
#include <opencv2/core/mat.hpp>

#include "framework/core/base/types.hpp"

namespace hvn {

class Image;
class MultiPolygon;
class Polygon;

namespace detail {

// `out` must be an 8-bit single-channel matrix of 2 x height rows and 2 x width columns (any row
// step). Each pixel's 2 x 2 block becomes 255 when threshold < its alpha (red), else 0. An empty
// image leaves out untouched.
void ThresholdAlpha2x(const Image& source, uint32 threshold, cv::Mat& out);
void ThresholdRed2x(const Image& source, uint32 threshold, cv::Mat& out);

// The outer contours of the mask's set cells as polygons (vertices at cell coordinates).
MultiPolygon MaskToPolygons(const cv::Mat& mask);
// The same with the holes inside each outer contour.
MultiPolygon MaskToPolygonsWithHoles(const cv::Mat& mask);
// The polygon of the largest area (the earlier one of equal areas); an empty polygon for none.
Polygon SelectLargestPolygon(const MultiPolygon& polygons);

} // namespace detail
} // namespace hvn
