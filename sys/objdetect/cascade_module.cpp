// The module itself: the only code linked with OpenCV's objdetect, whose dependencies (dnn,
// calib3d, protobuf, ...) a program then loads only when it first detects objects.
#include "sys/objdetect/cascade_module.hpp"

#include <memory>
#include <vector>

#include <opencv2/core/mat.hpp>
#include <opencv2/objdetect.hpp>

struct HvnCascade {
    cv::CascadeClassifier classifier;
};

extern "C" {

__attribute__((visibility("default"))) HvnCascade* hvn_cascade_load(const char* path) {
    if (!path) return nullptr;
    try {
        auto cascade = std::make_unique<HvnCascade>();
        if (cascade->classifier.load(path)) return cascade.release();
    } catch (...) {  // OpenCV throws on a file that is no cascade
    }
    return nullptr;
}

__attribute__((visibility("default"))) void hvn_cascade_free(HvnCascade* cascade) { delete cascade; }

__attribute__((visibility("default"))) void hvn_cascade_detect(HvnCascade* cascade, const uint8_t* grey, int32_t width,
                                                               int32_t height, size_t stride, int32_t minNeighbors,
                                                               int32_t minWidth, int32_t minHeight, int32_t maxWidth,
                                                               int32_t maxHeight, HvnCascadeSink sink, void* user) {
    if (!cascade || !grey || width <= 0 || height <= 0 || !sink) return;
    std::vector<cv::Rect> found;
    try {
        const cv::Mat view(height, width, CV_8UC1, const_cast<uint8_t*>(grey), stride);
        cascade->classifier.detectMultiScale(view, found, 1.1, minNeighbors, 0, cv::Size(minWidth, minHeight),
                                             cv::Size(maxWidth, maxHeight));
    } catch (...) {
        return;
    }
    for (const cv::Rect& r : found) sink(user, r.x, r.y, r.width, r.height);
}

} // extern "C"
