// Arbitrary bytes as a game's music file: opened from disk by the music player (Ogg Vorbis with
// its "LOOPSTART" and "LOOPLENGTH" comments), played looping and, after a pause, once more from
// the start, on the sound device's offline output; each mixing pass waits for the streaming
// thread to refill what playback left, as a real device gives it the time to.
//
// The first byte picks what the rest is. Even: the music file. The checksum of each Ogg page is
// set right first, so that changed bytes reach the headers and the audio instead of failing the
// page check. Odd: the comments, one a line, of a short piece encoded here, so that every loop
// point reaches the player. The player runs within its limits (fuzz_player_limits.hpp).
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "framework/audio/audio_format_ogg_vorbis.hpp"
#include "framework/audio/vorbis_setup_cost.hpp"
#include "framework/audio/wave.hpp"
#include "framework/core/io/memory_writer.hpp"
#include "fuzz_player_limits.hpp"
#include "fuzz_scratch.hpp"
#include "shell/zt_bgm_player.hpp"
#include "shell/zt_player_settings.hpp"
#include "shell/zt_sound_device.hpp"
#include "sys/xaudio2/xaudio2.hpp"
#include "tests/support/ogg_pages.hpp"

namespace {

constexpr std::uint32_t kPass = 441; // one mixing pass at 44,100 Hz
// Frames mixed per play: a few halves of the smallest buffer, so short music loops.
constexpr std::uint32_t kFrames = 4 * 16384;
constexpr std::size_t kMaxComments = 8;

struct Setup {
    std::unique_ptr<ZT_SOUND_DEVICE> device;
    ZT_PLAYER_SETTINGS settings{};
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

// A tenth of a second of two tones, stereo, with the comments given one a line.
std::vector<std::uint8_t> Encode(std::string_view lines) {
    constexpr std::uint32_t kRate = 44100, kLength = kRate / 10;
    hvn::Wave wave(kLength, hvn::Arg::samplingRate = kRate);
    for (std::uint32_t i = 0; i < kLength; ++i) {
        wave[i] = {std::sin(static_cast<float>(i) * 0.05f) * 0.5f, std::sin(static_cast<float>(i) * 0.02f) * 0.3f};
    }
    hvn::Array<std::string> comments;
    for (std::size_t from = 0; from <= lines.size() && comments.size() < kMaxComments;) {
        const std::size_t end = std::min(lines.find('\n', from), lines.size());
        comments.emplace_back(lines.substr(from, end - from));
        from = end + 1;
    }
    hvn::MemoryWriter writer;
    if (!hvn::AudioFormat_OggVorbis().encode(wave, writer, 0, 1, comments)) {
        return {};
    }
    const hvn::ByteArray bytes = writer.takeByteArray();
    const auto* begin = static_cast<const std::uint8_t*>(bytes.data());
    return std::vector<std::uint8_t>(begin, begin + bytes.size());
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
    g_setup->file = (FuzzScratchFolder() / "music.ogg").string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    std::vector<std::uint8_t> file;
    if ((data[0] & 1) == 0) {
        file.assign(data + 1, data + size);
        hvn::test::SetPageChecksums(file);
    } else {
        file = Encode({reinterpret_cast<const char*>(data + 1), size - 1});
    }
    std::ofstream(g_setup->file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // The decoder's headers, the player's buffers and the file's pages read by the check and by
    // the decoder.
    const std::size_t bound = hvn::kMaxVorbisSetupBytes + (std::size_t{16} << 20) + 4 * file.size();
    fuzz_player::WithPlayerLimits(bound, [&] {
        ZT_BGM_PLAYER bgm(g_setup->device->DirectSound(), g_setup->settings, ZT_BGM_HALF_MIN);
        if (!bgm.Open(g_setup->file.c_str())) {
            return;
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
    });
    return 0;
}
