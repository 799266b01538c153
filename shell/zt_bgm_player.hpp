#pragma once
// ZT_BGM_PLAYER: streams one music's Ogg Vorbis file through a looping sound buffer of two halves
// that a thread of its own refills, a half at a time, as playback leaves it. Decoding keeps the
// next half ready in a staging buffer so that the refill only copies memory. Loop points come
// from the file's Vorbis comments "LOOPSTART" and "LOOPLENGTH" (sample frames).
//
// Locks: the API lock serialises the public calls (from any thread); the player lock guards the
// sound buffer and the playing, paused and stopped flags, shared with the streaming thread; the
// decode lock guards the decoder, the decode and staging buffers. Order: API, player, decode.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/base/memory_ledger.hpp"
#include "framework/core/thread/worker_thread.hpp"
#include "shell/zt_bgm_stream.hpp"
#include "shell/zt_bgm_verdicts.hpp"
#include "sys/dsound/dsound.hpp"

struct OggVorbis_File;
struct ZT_PLAYER_SETTINGS;

// OGGBUFFER's range; a half is kept a whole number of frames of up to two channels.
inline constexpr std::int32_t ZT_BGM_HALF_MIN = 16384;
inline constexpr std::int32_t ZT_BGM_HALF_MAX = 65536;

// The stream volume in hundredths of a decibel for the player's music and master volumes
// (0-100 each) and a level (the music's volume times its fade factor): -10000 to 0.
std::int32_t ZT_BgmVolume(std::int32_t volBgm, std::int32_t volMaster, std::int32_t level) noexcept;

// Applies one Vorbis comment to the loop points: one containing "LOOPSTART" or "LOOPLENGTH"
// (case-sensitive, anywhere) sets that value to the signed decimal number after its first '='.
// A comment without a number there leaves the value as it was.
void ZT_ReadLoopComment(std::string_view comment, std::int32_t& loopStart, std::int32_t& loopLength) noexcept;

// Whether ZT_BGM_PLAYER::Open would take the music `name` on a sound device that accepts every
// buffer: its archive entry (or disk file) is there and not empty, and holds an Ogg Vorbis stream
// of one or two channels, at a rate the sound buffers take, whose set-up the decoder can use (a
// fault there is logged as Open logs it). Reads the file's headers, unless `verdicts` knows the
// file; nothing is kept open (the headers are charged while they are unpacked here, whatever the
// limit). *setupBytes (when given): what the music's headers hold while it is open, for a
// playable one; else 0.
bool ZT_BgmPlayable(const char* name, ZT_BGM_VERDICTS* verdicts = nullptr, std::uint64_t* setupBytes = nullptr);

class ZT_BGM_PLAYER final : public ZT_BGM_STREAM {
public:
    // sound: the device record's sound device, null when there is none (then Open fails and
    // the rest does nothing). settings: the music and master volumes, read by SetVolume; must
    // outlive the player. oggBuffer: the project's OGGBUFFER, the size of one half in bytes.
    // verdicts: what the music files opened before were found to be, so that a file opened again
    // is not checked again; null checks every open. Must outlive the player.
    ZT_BGM_PLAYER(hvn::sys::dsound::IDirectSound8* sound, const ZT_PLAYER_SETTINGS& settings,
                  std::int32_t oggBuffer, ZT_BGM_VERDICTS* verdicts = nullptr);
    ~ZT_BGM_PLAYER() override;
    ZT_BGM_PLAYER(const ZT_BGM_PLAYER&) = delete;
    ZT_BGM_PLAYER& operator=(const ZT_BGM_PLAYER&) = delete;

    // What an opened player holds for a project's OGGBUFFER: its decode and staging buffers and
    // the sound buffer's two halves.
    static std::int64_t BufferBytes(std::int32_t oggBuffer) noexcept;
    // Reserves the buffers of the two players a change of music holds at once (the one closing
    // and the one opening), before the game's pictures and sounds take their room: an open's
    // buffers come out of it. Whatever the limit: part of the game's fixed holdings.
    static void ReserveRoom(std::int32_t oggBuffer);
    // What ReserveRoom keeps for that OGGBUFFER.
    static std::int64_t RoomBytes(std::int32_t oggBuffer) noexcept { return 2 * BufferBytes(oggBuffer); }

    bool Open(const char* name) override;
    void Play(bool loop) override;
    void Stop() override;
    void Pause(bool pause) override;
    void SetVolume(std::int32_t level) override;
    void SetMuted(bool muted) override;
    void Close() override;
    bool IsPlaying() const override;
    bool IsStopped() const override;

    bool IsOpened() const;
    // The last Open failed on the sound device although the file plays (ZT_BgmPlayable holds).
    bool DeviceRefused() const {
        std::lock_guard api(m_api);
        return m_deviceRefused;
    }
    // What the last Open's file holds of its headers while the decoder has it open (charged then,
    // whatever the limit); 0 when no file was checked.
    std::uint64_t HeaderBytes() const {
        std::lock_guard api(m_api);
        return m_headerBytes;
    }
    bool IsPaused() const;
    // The streaming thread has left (after Close, or by itself at the end of the music).
    bool ThreadEnded() const noexcept { return m_threadEnded.load(std::memory_order_acquire); }
    // The volume SetVolume last stored, hundredths of a decibel.
    std::int32_t Volume() const;
    // The volume the sound buffer plays at now (-10000 while muted); -10000 when there is none.
    std::int32_t AppliedVolume() const;
    std::int32_t HalfSize() const noexcept { return m_halfSize; }
    std::int32_t DecodeSize() const noexcept { return m_decodeSize; }
    // The loop points of the open music in sample frames; -1 when it has none (or they were not
    // usable: negative, empty or past the end of the stream).
    std::int32_t LoopStart() const;
    std::int32_t LoopLength() const;
    // Notifications sent by the sound buffer, and those the streaming thread has dealt with:
    // equal once the thread has caught up (tests pull frames offline and wait for it).
    std::uint64_t NotificationsSent() const noexcept;
    std::uint64_t NotificationsHandled() const noexcept { return m_handled.load(std::memory_order_acquire); }

private:
    // Open's work under the player and decode locks; what it made stays for CloseLocked.
    bool OpenLocked(const char* name);
    void CloseLocked();
    void StopLocked();
    void ApplyVolumeLocked();
    // False, the music not played and its reason logged, when the thread cannot start.
    bool StartThread();
    void JoinThread();
    void StreamThread();
    // The play cursor moved into another half: refill the one it left, or stop at the end.
    void OnCursor();
    // Decodes until a half is ready in the staging buffer. Decode lock held.
    void Refill();
    // Copies the staging buffer into half `half` of the locked sound buffer. Both locks held.
    bool CopyStaging(std::int32_t half);

    hvn::sys::dsound::IDirectSound8* m_sound;
    const ZT_PLAYER_SETTINGS& m_settings;
    const std::int32_t m_halfSize;
    const std::int32_t m_decodeSize;
    ZT_BGM_VERDICTS* const m_verdicts;

    mutable std::mutex m_api;
    bool m_deviceRefused = false; // API lock
    mutable std::mutex m_lock;
    std::mutex m_decodeLock;

    // Player lock.
    hvn::sys::dsound::IDirectSoundBuffer* m_buffer = nullptr;
    hvn::sys::dsound::Event m_events[3];
    std::string m_name;
    std::int32_t m_fileSize = 0;
    std::int32_t m_volume = 0;
    bool m_muted = false;
    bool m_opened = false;
    bool m_playing = false;
    bool m_paused = false;
    bool m_stopped = false;
    std::int32_t m_cursorHalf = 0; // the half the play cursor was in when last looked at

    // Decode lock (m_loop and the loop points are written holding both).
    std::unique_ptr<OggVorbis_File> m_decoder; // set while the decoder is open
    std::int32_t m_streamNumber = 0;
    std::vector<std::uint8_t> m_decode;
    std::vector<std::uint8_t> m_staging;
    // The five halves an open music holds (the decode buffer's two, the staging buffer's one and
    // the sound buffer's two), charged whatever the memory limit: whether a music opens depends
    // on its file alone, so the runner and a replay go the same way as the player.
    hvn::LedgerCharge m_charge;
    hvn::LedgerCharge m_headersCharge; // what libvorbis holds of the headers, while m_decoder is open
    std::uint64_t m_headerBytes = 0;   // of the last Open's file
    std::int32_t m_fill = 0;
    bool m_loop = false;
    bool m_decodeEnded = false;
    bool m_dataExhausted = false;
    bool m_progress = false;       // data decoded since the last restart or repositioning
    bool m_stagingHasMusic = false; // the staged half holds decoded bytes, not only padding
    bool m_halfHasMusic[2] = {};
    std::int32_t m_lastResult = 0;
    std::int32_t m_loopStart = -1;
    std::int32_t m_loopLength = -1;
    std::int32_t m_frameBytes = 4;

    hvn::WorkerThread m_thread;
    std::atomic<bool> m_stopRequest{false};
    std::atomic<bool> m_threadEnded{true};
    std::atomic<std::uint64_t> m_handled{0};
};
