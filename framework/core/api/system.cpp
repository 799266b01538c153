/*
 * Drives the frame loop through the engine's system subsystem, which holds the user-action bits,
 * the triggers and the armed state. Those calls need a running engine, except EndRequested, which
 * falls back to the platform's record of end signals. Opening a browser and sleeping bypass the
 * engine and go to the shell layer and the standard thread library.
 */
#include "framework/core/api/system.hpp"

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_interfaces.hpp"
#include "framework/core/io/file_system.hpp"
#include "sys/shell/open.hpp"
#include "sys/win/process_thread.hpp"

namespace hvn {

bool System::Update() {
    return HalvernEngine::instance->getSystem()->update();
}

void System::Exit() {
    // This only reports a flag; the caller carries on until its loop next calls Update.
    HalvernEngine::instance->getSystem()->reportUserActions(ExitRequested);
}

void System::SetTerminationTriggers(uint32 userActionFlags) {
    HalvernEngine::instance->getSystem()->setTerminationTriggers(userActionFlags);
}

uint32 System::GetTerminationTriggers() {
    return HalvernEngine::instance->getSystem()->getTerminationTriggers();
}

uint32 System::GetUserActions() {
    return HalvernEngine::instance->getSystem()->getUserActions();
}

void System::RearmUpdate() {
    HalvernEngine::instance->getSystem()->armUpdate();
}

bool System::SessionEnding() {
    return (HalvernEngine::instance->getSystem()->getUserActions() & SessionEnd) != 0;
}

bool System::EndRequested() {
    // Headless programs (the runner) run an engine of a few subsystems, or none.
    const IHalvernSystem* system = HalvernEngine::instance != nullptr ? HalvernEngine::instance->getSystem() : nullptr;
    if (system == nullptr) return sys::win::FirstEndSignalTime().has_value();
    // An action reported since the last Update is still among the pending ones, so both sets are
    // joined before the bit is tested.
    return ((system->getUserActions() | system->getPendingUserActions()) & SessionEnd) != 0;
}

bool System::LaunchBrowser(const String& url) {
    // A web address passes whatever its ending. Anything else must end in html or htm, so
    // notes.txt returns false without reaching the opener.
    const bool web = url.startsWith(U"http://") || url.startsWith(U"https://");
    if (web) return sys::shell::Open(url.toUTF8());
    const String extension = FileSystem::Extension(url);
    if (extension != U"html" && extension != U"htm") return false;
    // The opener may run in another folder: a file goes by its absolute path.
    return sys::shell::Open(FileSystem::FullPath(url).toUTF8());
}

void System::Sleep(int32 milliseconds) {
    if (milliseconds < 0) return;
    if (milliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int32 detail::SleepMilliseconds(const Duration& duration) noexcept {
    const double milliseconds = duration.count() * 1000.0;
    if (std::isnan(milliseconds)) return 0;
    // Converting a double outside the int32 range is undefined in C++, so NaN and both limits are
    // handled before the cast. 3,000,000 s would be 3e9 ms and becomes 2147483647; 0.0015 s is 1.5
    // ms and becomes 1.
    if (milliseconds >= 2147483647.0) return std::numeric_limits<int32>::max();
    if (milliseconds <= -2147483648.0) return std::numeric_limits<int32>::min();
    return static_cast<int32>(milliseconds);
}

void System::Sleep(const Duration& duration) {
    // The sign survives the conversion: -2 s passes -2000 and returns at once, while NaN passes 0
    // and yields.
    Sleep(detail::SleepMilliseconds(duration));
}

} // namespace hvn
