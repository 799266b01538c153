#pragma once
// Object detection: engine holder slot 30.
#include "framework/core/base/array.hpp"
#include "framework/core/values/rect.hpp"

namespace hvn {

class Image;

// The built-in Haar cascades.
enum class HaarCascade : uint8 {
    FrontalFaceAlt2 = 0,
    Eye = 1,
    EyeEyeglasses = 2,
    FaceAnime = 3,
    FrontalCatface = 4,
};

class IHalvernObjectDetection {
public:
    virtual ~IHalvernObjectDetection() = default;
    // Called by CSystem::init; never fails.
    virtual void init() = 0;
    // Detection inside each region in turn, rectangles in image coordinates.
    virtual Array<Rect> detectObjectsInRegions(const Image& image, HaarCascade cascade, const Array<Rect>& regions,
                                               int32 minNeighbors, const Point& minSize, const Point& maxSize) = 0;
    virtual Array<Rect> detectObjects(const Image& image, HaarCascade cascade, int32 minNeighbors, const Point& minSize,
                                      const Point& maxSize) = 0;
};

} // namespace hvn
