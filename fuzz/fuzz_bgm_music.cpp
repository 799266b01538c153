// Arbitrary bytes as a game's music file: opened from disk by the music player (Ogg Vorbis with
// its "LOOPSTART" and "LOOPLENGTH" comments), played looping and, after a pause, once more from
// the start, on the sound device's offline output; each mixing pass waits for the streaming
// thread to refill what playback left, as a real device gives it the time to.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "shell/zt_bgm_player.hpp"
#include "shell/zt_player_settings.hpp"
#include "shell/zt_sound_device.hpp"
#include "sys/xaudio2/xaudio2.hpp"

namespace {

constexpr std::uint32_t kPass = 441; // one mixing pass at 44,100 Hz
// Frames mixed per play: a few halves of the smallest buffer, so short music loops.
constexpr std::uint32_t kFrames = 8 * 16384;

struct Setup {
    std::unique_ptr<ZT_SOUND_DEVICE> device;
    ZT_PLAYER_SETTINGS settings{};
    std::filesystem::path folder;
    std::string file;
    std::vector<float> mix = std::vector<float>(2 * kPass);
};

Setup* g_setup = nullptr;

void Mix(ZT_BGM_PLAYER& bgm, std::uint32_t frames) {
    for (std::uint32_t done = 0; done < frames && !bgm.ThreadEnded(); done += kPass) {
        g_setup->device->Engine().RenderOffline(g_setup->mix.data(), kPass);
        while (bgm.NotificationsHandled() < bgm.NotificationsSent() && !bgm.ThreadEnded()) {
            std::this_thread::yield();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    g_setup = new Setup;
    hvn::sys::xaudio2::SetOutputDriver("offline");
    g_setup->device = ZT_SOUND_DEVICE::Open();
    if (g_setup->device == nullptr) {
        std::abort();
    }
    g_setup->settings.VolBgm = 100;
    g_setup->settings.VolMaster = 100;
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz_bgm_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    g_setup->folder = pattern;
    g_setup->file = (g_setup->folder / "music.ogg").string();
    std::atexit([] { std::filesystem::remove_all(g_setup->folder); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::ofstream(g_setup->file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    ZT_BGM_PLAYER bgm(g_setup->device->DirectSound(), g_setup->settings, ZT_BGM_HALF_MIN);
    if (!bgm.Open(g_setup->file.c_str())) {
        return 0;
    }
    bgm.SetVolume(100);
    bgm.Play(true);
    Mix(bgm, kFrames);
    bgm.Pause(true);
    Mix(bgm, kPass);
    bgm.Pause(false);
    bgm.Stop();
    bgm.Play(false);
    Mix(bgm, kFrames / 2);
    bgm.Close();
    return 0;
}
