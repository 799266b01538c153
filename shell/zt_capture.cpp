#include "shell/zt_capture.hpp"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

#include "framework/core/io/atomic_write.hpp"
#include "framework/core/text/unicode.hpp"
#include "shell/zt_save_file.hpp"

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
    hvn::FileSystem::WriteAtomically(hvn::Unicode::FromUTF8(ZT_CaptureFileName(params.id)),
                                     [&image](const hvn::FilePath& temporary) {
                                         return image.savePNG(temporary, hvn::PNGFilter::All);
                                     });
}


ZT_CAPTURES::ZT_CAPTURES(WRITER writer) : m_writer(std::move(writer)) {}

bool ZT_CAPTURES::Admit(std::int32_t id) {
    if (Busy()) {
        if (!m_warnedBusy) {
            m_warnedBusy = true;
            ZT_LogLine(hvn::LogKind::Warning, "A screen capture is skipped: the previous one is still being written");
        }
        return false;
    }
    if (!m_numbers.contains(id) && m_numbers.size() >= kMaxNumbers) {
        if (!m_warnedNumbers) {
            m_warnedNumbers = true;
            ZT_LogLine(hvn::LogKind::Warning, "A screen capture is skipped: a run writes at most " +
                                                  std::to_string(kMaxNumbers) + " capture numbers");
        }
        return false;
    }
    m_numbers.insert(id);
    return true;
}

void ZT_CAPTURES::Start(const ZT_CAPTURE_PARAMS& params, hvn::Image image) {
    Wait(); // the last writer has ended (Admit saw it idle): only its thread is left to join
    m_busy->store(true);
    try {
        m_thread = std::thread([busy = m_busy, writer = m_writer, params, image = std::move(image)]() mutable {
            writer(params, std::move(image));
            busy->store(false);
        });
    } catch (...) {
        m_busy->store(false);
        throw;
    }
}

void ZT_CAPTURES::Wait() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
}
