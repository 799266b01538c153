#pragma once
// The C interface of the Haar-cascade module (libhvn_objdetect.so), which the object detection
// loads on first use (cascade.hpp). Nothing throws across it.
#include <cstddef>
#include <cstdint>

extern "C" {

struct HvnCascade;
using HvnCascadeSink = void (*)(void* user, int32_t x, int32_t y, int32_t width, int32_t height);

// A cascade read from an OpenCV cascade file; null when it cannot be loaded.
HvnCascade* hvn_cascade_load(const char* path);
void hvn_cascade_free(HvnCascade* cascade);
// Searches an 8-bit grey image whose rows are stride bytes apart, with scale steps of 1.1, and
// hands each rectangle found to sink. A search OpenCV refuses (a minimum size above the maximum,
// an image it cannot scan) finds nothing.
void hvn_cascade_detect(HvnCascade* cascade, const uint8_t* grey, int32_t width, int32_t height, size_t stride,
                        int32_t minNeighbors, int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight,
                        HvnCascadeSink sink, void* user);
}
