#pragma once
#include <array>
#include <memory>
#include <string>

#include "framework/core/interfaces/object_detection.hpp"
#include "framework/core/io/file_path.hpp"
#include "framework/core/engine/subsystem_log.hpp"

namespace hvn {

// Haar-cascade detection with OpenCV. The cascades are unpacked into the engine cache folder at
// init and loaded on first use; a cascade that fails to load is not tried again. Without a cache
// that can be used (it cannot be looked into, or a copy cannot be made there), the system's
// cascades are read where they are.
class CObjectDetection final : public IHalvernObjectDetection {
public:
    static constexpr size_t CascadeCount = 5;

    CObjectDetection();
    ~CObjectDetection() override;

    void init() override;
    Array<Rect> detectObjectsInRegions(const Image& image, HaarCascade cascade, const Array<Rect>& regions,
                                       int32 minNeighbors, const Point& minSize, const Point& maxSize) override;
    Array<Rect> detectObjects(const Image& image, HaarCascade cascade, int32 minNeighbors, const Point& minSize,
                              const Point& maxSize) override;

    // The cascade's file name ("frontal_face_alt2.xml"); empty for a value out of range.
    static StringView FileName(HaarCascade cascade);
    // Where init unpacks the cascades: EngineCacheDirectory() + "objdetect/haarcascade/".
    static FilePath CacheFolder();

private:
    // The OpenCV objects, kept out of this header.
    struct Detector;

    // Steps shared by both detections: loads the cascade and makes the grey image; false when
    // there is nothing to detect (empty image, cascade out of range or failed).
    bool prepare(const Image& image, HaarCascade cascade);

    detail::SubsystemLog m_log{U"CObjectDetection"};
    bool m_initialized = false;
    std::array<bool, CascadeCount> m_failed{};
    // Where each cascade is loaded from (native), as init found it: the cache, else the system's.
    std::array<std::string, CascadeCount> m_paths;
    std::unique_ptr<Detector> m_detector;
};

} // namespace hvn
