#include "shell/zt_capture.hpp"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

#include "framework/core/text/unicode.hpp"

std::string ZT_CaptureFileName(std::int32_t id) {
    char name[48];
    std::snprintf(name, sizeof name, "capture/cap%03d.png", id);
    return name;
}

void WriteCapture(const ZT_CAPTURE_PARAMS& params, hvn::Image image) {
    if (params.sepia > 0) {
        image.sepia(params.sepia);
    }
    if (params.blur > 0) {
        image.blur(params.blur);
    }
    if (params.gray != 0) {
        image.grayscale();
    }
    if (params.negate != 0) {
        image.negate();
    }
    std::error_code code;
    std::filesystem::create_directories("capture", code);
    image.savePNG(hvn::Unicode::FromUTF8(ZT_CaptureFileName(params.id)), hvn::PNGFilter::All);
}

void StartCapture(const ZT_CAPTURE_PARAMS& params, hvn::Image image) {
    std::thread(WriteCapture, params, std::move(image)).detach();
}
