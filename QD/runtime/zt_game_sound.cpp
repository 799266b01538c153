// Sound effects and music: plays, fades and the volume words.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "QD/qd_game_arith.hpp"
#include "QD/qd_memory_refusal.hpp"
#include "QD/qd_music.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_sound.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_host.hpp"
#include "QD/runtime/zt_se_decodes.hpp"
#include "framework/core/api/logger.hpp"
#include "framework/core/base/freed_memory.hpp"
#include "framework/core/text/unicode.hpp"

namespace {

constexpr std::int32_t kMasterVolume = 100;

// A volume word of 1/10000 as the audio level.
constexpr double kWordToLevel = 0.0001;

// The options and the archive may hold any int32: the volume words are 32-bit sums and products
// that wrap, as on the platform (the audio takes 0 to 1 of whatever results).

// The effect volume factor: SE volume x master / 100, at least 1 while neither is 0.
std::int32_t SeFactor(std::int32_t seVolume) noexcept {
    if (seVolume == 0) {
        return 0;
    }
    const std::int32_t k = QD_Div(hvn::detail::WrapMul(seVolume, kMasterVolume), 100);
    return k == 0 ? 1 : k;
}

// k x volume.
std::int32_t VolumeWord(std::int32_t k, std::int32_t volume) noexcept { return hvn::detail::WrapMul(k, volume); }

// truncate(VOLUME x level), in float; INT32_MAX as a float is 2^31, out of range: INT_MIN.
std::int32_t Scaled(std::int32_t volume, float level) noexcept {
    return QD_FloatToInt(static_cast<float>(volume) * level);
}

float StepOver(std::int32_t frames) noexcept { return 1.0f / static_cast<float>(std::max(1, frames)); }

constexpr const char* kSamples = "decoded samples";

// A sound past the bytes any sound effect may take, whatever the memory limit.
void NameTooLarge(const std::string& name) {
    const std::string text = "The sound effect " + hvn::Unicode::ToUTF8(hvn::Unicode::FromCodePage(name, "CP932")) +
                             " is not played: decoded, it would take more than the " +
                             hvn::FormatMemorySize(static_cast<hvn::int64>(ZT_MAX_SE_BYTES)) + " a sound effect may take";
    hvn::Logger.write(hvn::LogKind::Warning, hvn::Unicode::FromUTF8(text));
}

} // namespace

bool ZT_SE_PLAYER::Create(std::unique_ptr<ZT_SE_VOICE> made, std::shared_ptr<const hvn::LedgerCharge> samplesCharge) {
    Release();
    voice = std::move(made);
    ready = voice != nullptr;
    if (ready) {
        charge = std::move(samplesCharge);
    }
    return ready;
}

void ZT_SE_PLAYER::Release() {
    voice.reset();
    charge.reset();
    ready = false;
}

void ZT_GAME::MakeSePlayers() {
    if (host == nullptr) {
        return;
    }
    // The sounds of one file (the same bytes, whatever the names) decode once, in the order of
    // their first sound, and share the samples and their charge.
    std::vector<std::vector<QD_SOUND*>> byFile;
    std::vector<ZT_SE_FILE> files;
    std::unordered_map<std::string_view, std::size_t> fileOf;
    std::unordered_set<const QD_SOUND*> listed;
    for (QD_SOUND* asset : sound.sounds) {
        // A file the memory limit refused was named when it was asked for (QD_MEDIA). A sound
        // listed twice decodes once: its bytes go once it has.
        if (asset->player != nullptr || asset->media.Bytes() == nullptr || !listed.insert(asset).second) {
            continue;
        }
        const std::string_view bytes(reinterpret_cast<const char*>(asset->media.Bytes()),
                                     static_cast<std::size_t>(asset->media.Size()));
        const auto [at, first] = fileOf.emplace(bytes, files.size());
        if (first) {
            files.push_back({asset->media.Bytes(), bytes.size()});
            byFile.emplace_back();
        }
        byFile[at->second].push_back(asset);
    }
    if (files.empty()) {
        return;
    }
    ZT_HOST* const decoder = host;
    ZT_SE_DECODES decodes(
        [decoder](const std::uint8_t* bytes, std::size_t size, std::size_t maxBytes, std::size_t workBytes) {
            return decoder->DecodeSe(bytes, size, maxBytes, workBytes);
        },
        [decoder](const std::uint8_t* bytes, std::size_t size) { return decoder->StatedSe(bytes, size); }, files,
        ZT_SE_DECODES::WorkersFor(files.size()));
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::vector<QD_SOUND*>& assets = byFile[i];
        const std::string& name = assets.front()->SOUNDNAME;
        ZT_SE_DECODED decoded = decodes.Take(i);
        // What the decode logged is of this file: a damaged one is named by its line.
        const hvn::String shown = hvn::Unicode::FromCodePage(name, "CP932") + U": ";
        decoded.log.write(shown);
        if (decoded.error != nullptr) {
            std::rethrow_exception(decoded.error);
        }
        if (!decoded.stated.damage.empty()) {
            hvn::Logger.write(hvn::LogKind::Warning, shown + hvn::Unicode::FromUTF8(decoded.stated.damage));
        }
        if (decoded.OverMemoryLimit()) {
            // Named by the limit in force now: one of the kernel's may have been lowered since.
            hvn::MemoryLedger::Process().checkLimit(true);
            if (decoded.refusedBytes > 0) {
                QD_NameMemoryRefusal(name, static_cast<std::int64_t>(decoded.refusedBytes), kSamples,
                                     static_cast<std::int64_t>(decoded.stated.known ? decoded.stated.samplesBytes
                                                                                    : decoded.refusedBytes));
            } else {
                QD_NameMemoryRefusalPast(name, static_cast<std::int64_t>(decoded.maxBytes), kSamples);
            }
        } else if (decoded.decode.tooLarge) {
            NameTooLarge(name);
        }
        // The voices hold the samples: the file's bytes are of no more use, the references stay.
        for (QD_SOUND* asset : assets) {
            asset->media.DropBytes();
        }
        if (decoded.decode.samples == nullptr) {
            continue;
        }
        const auto charge = std::make_shared<const hvn::LedgerCharge>(std::move(decoded.charge));
        try {
            for (QD_SOUND* asset : assets) {
                auto player = std::make_unique<ZT_SE_PLAYER>();
                if (player->Create(decoded.decode.samples->MakeVoice(), charge)) {
                    asset->player = player.get();
                    sound.sePlayers.push_back(std::move(player));
                }
            }
        } catch (const std::bad_alloc&) {
            // The voices made so far play; the rest are refused as past the limit.
            hvn::MemoryLedger::Process().noteRefusal(static_cast<hvn::int64>(decoded.decode.samples->Bytes()));
            QD_NameMemoryRefusal(name, static_cast<std::int64_t>(decoded.decode.samples->Bytes()), kSamples);
        }
    }
    hvn::GiveBackFreedMemory();
}

void ZT_GAME::PlaySe(const QD_SOUND* sound, std::int32_t mode, std::int32_t frames, std::int32_t loop) {
    if (sound == nullptr || (project->NODEMOSOUND && replay.demo)) {
        return;
    }
    ZT_SE_PLAYER* player = sound->player;
    if (mode == 1) {
        if (player != nullptr) {
            sound->fading = 1;
            sound->fadeLevel = 1.0f;
            sound->fadeStep = -StepOver(frames);
        }
        return;
    }
    if (mode != 0 || player == nullptr) {
        return;
    }
    if (frames != 0) {
        sound->fading = 1;
        sound->fadeLevel = 0.0f;
        sound->fadeStep = StepOver(frames);
    } else {
        sound->fading = 0;
    }
    // A restart costs the voice far more than the cell: it starts when the step ends, once.
    if (player->ready) {
        if (!player->playPending) {
            player->playPending = true;
            deferred.sePlays.push_back(player);
        }
        player->playLoop = loop == 1;
    }
    const std::int32_t k = SeFactor(host != nullptr ? host->SeVolume() : 0);
    player->volumeWord = VolumeWord(k, sound->fading != 0 ? Scaled(sound->VOLUME, sound->fadeLevel) : sound->VOLUME);
}

void ZT_GAME::ApplySePlays() {
    for (ZT_SE_PLAYER* player : deferred.sePlays) {
        player->playPending = false;
        if (!player->ready) {
            continue;
        }
        ++deferred.step.seStarts;
        // This order restarts a playing effect from its beginning.
        player->voice->Stop();
        player->voice->SetLoop(player->playLoop);
        player->voice->SetVolume(0.0);
        player->voice->Play();
        player->voice->SetVolume(player->volumeWord * kWordToLevel);
    }
    deferred.sePlays.clear();
}

void ZT_GAME::PlayBgm(const QD_MUSIC* music, std::int32_t mode, std::int32_t frames, std::int32_t loop, std::int32_t keep) {
    if (mode == 1) {
        if (sound.currentMusic != nullptr && sound.musicStream != nullptr) {
            sound.currentMusic->fading = 1;
            sound.currentMusic->fadeLevel = 1.0f;
            sound.currentMusic->fadeTarget = 0.0f;
            sound.currentMusic->fadeStep = -StepOver(frames);
        }
        return;
    }
    if (mode != 0) {
        return;
    }
    if (music != nullptr && keep != 0 && music == sound.currentMusic) {
        return; // it plays on
    }
    // Closing a stream joins its thread and opening one decodes the file's start, and a game's
    // data may ask either every cell: a stream that plays is closed when the step ends, one that
    // never opened serves the next request, and only the step's last music is opened
    // (ApplyMusicRequest). An unopened stream ignores pauses and keeps no volume: it is as new.
    std::unique_ptr<ZT_MUSIC_STREAM> unopened;
    if (sound.musicStream != nullptr) {
        if (deferred.streamOpen) {
            deferred.closing = std::move(sound.musicStream);
        } else {
            unopened = std::move(sound.musicStream);
        }
        sound.musicStream.reset();
    }
    deferred.streamOpen = false;
    deferred.openMusic = false;
    deferred.pauseAfterOpen = false;
    sound.currentMusic = nullptr;
    if (music == nullptr || host == nullptr) {
        return;
    }
    std::unique_ptr<ZT_MUSIC_STREAM> stream = unopened != nullptr ? std::move(unopened) : host->CreateMusicStream();
    if (stream == nullptr) {
        return;
    }
    music->fading = 1;
    music->fadeLevel = 0.0f;
    music->fadeTarget = 1.0f;
    music->fadeStep = StepOver(frames);
    sound.musicStream = std::move(stream);
    sound.currentMusic = music;
    deferred.openMusic = true;
    deferred.openLoop = loop == 1;
}

void ZT_GAME::ApplyMusicRequest() {
    if (deferred.closing != nullptr) {
        deferred.closing->Close();
        deferred.closing.reset();
    }
    if (!deferred.openMusic) {
        return;
    }
    deferred.openMusic = false;
    if (sound.musicStream == nullptr || sound.currentMusic == nullptr) {
        return;
    }
    ++deferred.step.musicOpens;
    const QD_MUSIC& m = *sound.currentMusic;
    if (!sound.musicStream->Open(m.MUSICNAME)) {
        // Known only now: the game learns at the end of the step that the music is not playing.
        sound.musicStream->Close();
        sound.musicStream.reset();
        sound.currentMusic = nullptr;
        deferred.pauseAfterOpen = false;
        return;
    }
    deferred.streamOpen = true;
    sound.musicStream->Play(deferred.openLoop);
    sound.musicStream->SetVolume(Scaled(m.VOLUME, m.fadeLevel));
    if (std::exchange(deferred.pauseAfterOpen, false)) {
        sound.musicStream->Pause();
    }
}

void ZT_GAME::UpdateSound() {
    if (sound.currentMusic != nullptr && sound.musicStream != nullptr) {
        const QD_MUSIC& m = *sound.currentMusic;
        if (m.fading != 0) {
            const float target = m.fadeTarget;
            m.fadeLevel += m.fadeStep;
            if ((m.fadeStep > 0.0f && m.fadeLevel >= target) || (m.fadeStep < 0.0f && m.fadeLevel <= target)) {
                m.fadeLevel = target;
                m.fading = 0;
            }
        }
        sound.musicStream->SetVolume(Scaled(m.VOLUME, m.fadeLevel));
    }
    const std::int32_t k = SeFactor(host != nullptr ? host->SeVolume() : 0);
    for (const QD_SOUND* asset : sound.sounds) {
        ZT_SE_PLAYER* player = asset->player;
        if (player == nullptr || asset->fading == 0) {
            continue;
        }
        asset->fadeLevel += asset->fadeStep;
        bool stop = false;
        if (asset->fadeLevel >= 1.0f) {
            asset->fadeLevel = 1.0f;
            asset->fading = 0;
        } else if (asset->fadeLevel <= 0.0f) {
            asset->fadeLevel = 0.0f;
            asset->fading = 0;
            stop = true;
        }
        player->volumeWord = VolumeWord(k, Scaled(asset->VOLUME, asset->fadeLevel));
        if (player->ready) {
            player->voice->SetVolume(player->volumeWord * kWordToLevel);
            if (stop) {
                player->voice->Stop();
            }
        }
    }
}

void ZT_GAME::StopAllSe() {
    for (ZT_SE_PLAYER* player : deferred.sePlays) {
        player->playPending = false;
    }
    deferred.sePlays.clear();
    for (const QD_SOUND* asset : sound.sounds) {
        if (asset->player != nullptr && asset->player->ready) {
            asset->player->voice->Stop();
        }
    }
}

void ZT_GAME::PauseBgm() {
    if (sound.musicStream != nullptr) {
        deferred.pauseAfterOpen = deferred.openMusic;
        sound.musicStream->Pause();
    }
}

void ZT_GAME::ResumeBgm() {
    deferred.pauseAfterOpen = false;
    if (sound.musicStream != nullptr) {
        sound.musicStream->Resume();
    }
}

bool ZT_GAME::BgmFinished() const { return sound.musicStream != nullptr && sound.musicStream->Finished(); }
