/*
 * Opens web links and local HTML documents through the shell, and pauses the calling thread; the
 * two functions share no state.
 */
#include <chrono>
#include <thread>

#include "framework/core/file_system.hpp"
#include "framework/core/system.hpp"
#include "sys/shell/open.hpp"

namespace hvn {

bool System::LaunchBrowser(const String& url) {
    const bool web = url.startsWith(U"http://") || url.startsWith(U"https://");
    if (!web) {
        const String extension = FileSystem::Extension(url);
        if (extension != U"html" && extension != U"htm") return false;
    }
    return sys::shell::Open(url.toUTF8());
}

void System::Sleep(int32 milliseconds) {
    if (milliseconds < 0) return;
    // Zero only offers the processor to other threads, without a timed wait.
    if (milliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace hvn
