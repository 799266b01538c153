/*
 * Chooses and opens the output that drives the mixer. A name from SetOutputDriver wins over the
 * HVN_AUDIO_OUTPUT variable, and OpenOutput looks it up in the driver table.
 */
#include "sys/xaudio2/output.hpp"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "sys/xaudio2/xaudio2.hpp"

namespace hvn::sys::xaudio2 {
namespace {

constexpr OutputBootstrap kBootstrap[] = {
    {"sdl", "SDL2 audio device", &OpenSDLOutput, false},
    {"offline", "no device: frames pulled with RenderOffline", &OpenOfflineOutput, true},
};

std::mutex s_driverMutex;
std::string s_driver;
bool s_driverSet = false;

std::string SelectedDriver() {
    std::lock_guard lock(s_driverMutex);
    if (s_driverSet) return s_driver;
    const char* env = std::getenv("HVN_AUDIO_OUTPUT");
    return env ? env : "";
}

} // namespace

void SetOutputDriver(const char* name) {
    std::lock_guard lock(s_driverMutex);
    s_driver = name ? name : "";
    // Set even for a null or empty name, which therefore overrides the variable and restores the
    // default choice.
    s_driverSet = true;
}

const char* OutputDriver() {
    // Keeps the returned pointer valid until this thread's next call.
    static thread_local std::string name;
    name = SelectedDriver();
    return name.c_str();
}

std::unique_ptr<Output> OpenOutput(uint32_t sampleRate, MixFunction mix, void* engine) {
    const std::string wanted = SelectedDriver();
    for (const OutputBootstrap& driver : kBootstrap) {
        // With no name, demand-only drivers are skipped; with one, only its match is tried.
        if (wanted.empty() ? driver.demandOnly : wanted != driver.name) continue;
        if (auto output = driver.open(sampleRate, mix, engine)) return output;
        if (!wanted.empty()) break;
    }
    return nullptr;
}

} // namespace hvn::sys::xaudio2
