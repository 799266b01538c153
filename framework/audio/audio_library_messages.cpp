#include "framework/audio/audio_library_messages.hpp"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "framework/core/api/logger.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/text/unicode.hpp"

namespace hvn::detail {
namespace {

// The library calls its handler without a context of its own, so the lines seen live here.
struct SeenLines {
    std::mutex mutex;
    std::set<std::string> lines;
};

SeenLines& Seen() {
    static SeenLines seen;
    return seen;
}

// The same text ALSA's own handler writes: "ALSA lib file:line:(function) message[: error]".
void OnLibraryError(const char* file, int line, const char* function, int err, const char* format, ...) {
    // With no engine the log drops every entry (the framework's audio opens while the engine is
    // being built), and below -LogMore it drops debug lines: such a line is not counted as logged,
    // so a later open logs it.
    if (HalvernEngine::instance == nullptr || !Logger.writes(LogKind::Debug)) return;
    char message[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    char text[1024];
    std::snprintf(text, sizeof text, "ALSA lib %s:%d:(%s) %s%s%s", file ? file : "", line, function ? function : "",
                  message, err != 0 ? ": " : "", err != 0 ? snd_strerror(err) : "");
    SeenLines& seen = Seen();
    {
        const std::lock_guard lock(seen.mutex);
        if (seen.lines.size() >= AudioLibraryMessageLines || !seen.lines.insert(text).second) return;
    }
    Logger.write(LogKind::Debug, Unicode::FromUTF8(text));
}

} // namespace

void RouteAudioLibraryMessages() {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(&OnLibraryError); });
}

} // namespace hvn::detail
