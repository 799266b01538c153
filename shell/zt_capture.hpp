#pragma once
// Screen captures: the composed game screen written as "capture/cap" + a three-digit number +
// ".png" on a detached worker thread, with the optional sepia, blur, grey and negate effects.
#include <cstdint>
#include <string>

#include "framework/media/image.hpp"

// The capture parameters in force when the frame took the image (copied for the worker).
struct ZT_CAPTURE_PARAMS {
    std::int32_t id = 0;
    std::int16_t sepia = 0;
    std::int16_t gray = 0;
    std::int16_t negate = 0;
    std::int16_t blur = 0;
};

// "capture/cap" + id zero-padded to at least three digits + ".png".
std::string ZT_CaptureFileName(std::int32_t id);

// The worker's body: the effects in order sepia, blur, grey, negate, then the PNG; a failure to
// write is silent. The "capture" folder is made when missing.
void WriteCapture(const ZT_CAPTURE_PARAMS& params, hvn::Image image);

// Starts the detached worker; throws std::system_error when no thread can be made.
void StartCapture(const ZT_CAPTURE_PARAMS& params, hvn::Image image);
