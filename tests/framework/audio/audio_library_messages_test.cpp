// The sound library's error lines (a device that cannot open, as on a machine without sound) go
// to the log, each distinct line once, instead of to stderr.
#include <gtest/gtest.h>

#include <alsa/asoundlib.h>

#include <string>

#include "framework/audio/audio_library_messages.hpp"
#include "framework/core/api/logger.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_logger.hpp"
#include "tests/framework/core/engine_test_support.hpp"

namespace hvn {
namespace audio_library_messages_test {

// Asks the library for a device that does not exist; it says "Unknown PCM <name>". The lines seen
// are the process's, so each test asks for a name of its own.
void OpenMissingDevice(const char* name = "hvn_no_such_device") {
    snd_pcm_t* pcm = nullptr;
    EXPECT_LT(snd_pcm_open(&pcm, name, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK), 0);
}

// The framework's audio opens its device while the engine is being built, when the log drops
// every entry; the player's own device opens later and fails the same way, and that is logged.
TEST(AudioLibraryMessages, GoToTheLogOnceInsteadOfStderr) {
    detail::RouteAudioLibraryMessages();
    test::StderrCapture capture;
    OpenMissingDevice(); // no engine yet
    HalvernEngine::Factories factories;
    factories.createLogger = []() -> IHalvernLogger* {
        auto* logger = new CLogger;
        logger->setOutputLevel(2);
        return logger;
    };
    HalvernEngine engine(factories);
    OpenMissingDevice();
    OpenMissingDevice();
    int logged = 0;
    for (const std::string& line : capture.take()) {
        EXPECT_NE(line.rfind("ALSA lib", 0), 0u) << "the library's own line: " << line;
        logged += line.starts_with("[debug] ALSA lib ") && line.ends_with("Unknown PCM hvn_no_such_device") ? 1 : 0;
    }
    EXPECT_EQ(logged, 1);
}

// Below -LogMore the lines are not written, so none is counted: once the level lets debug lines
// through, the next open logs its line.
TEST(AudioLibraryMessages, ALineDroppedByTheLevelIsLoggedOnceTheLevelLetsItThrough) {
    detail::RouteAudioLibraryMessages();
    HalvernEngine::Factories factories;
    factories.createLogger = []() -> IHalvernLogger* { return new CLogger; };
    HalvernEngine engine(factories);
    constexpr const char* Name = "hvn_no_such_device_below_the_level";
    const auto loggedOnOpen = [&] {
        test::StderrCapture capture;
        OpenMissingDevice(Name);
        int count = 0;
        for (const std::string& line : capture.take()) {
            count += line.starts_with("[debug] ALSA lib ") && line.ends_with(std::string("Unknown PCM ") + Name) ? 1 : 0;
        }
        return count;
    };
    EXPECT_EQ(loggedOnOpen(), 0);
    Logger.setOutputLevel(OutputLevel::More);
    EXPECT_EQ(loggedOnOpen(), 1);
}

} // namespace audio_library_messages_test
} // namespace hvn
