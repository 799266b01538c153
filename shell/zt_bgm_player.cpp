#include "shell/zt_bgm_player.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>

#include <sys/resource.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include "QD/qd_archive.hpp"
#include "QD/qd_read_bounded.hpp"
#include "framework/audio/vorbis_setup_check.hpp"
#include "framework/audio/vorbis_setup_cost.hpp"
#include "framework/core/base/memory_ledger.hpp"
#include "framework/core/api/logger.hpp"
#include "framework/core/text/unicode.hpp"
#include "shell/zt_bgm_file.hpp"
#include "shell/zt_player_settings.hpp"
#include "shell/zt_reserved_room.hpp"

namespace ds = hvn::sys::dsound;

namespace {

constexpr std::uint32_t kBufferCaps =
    ds::DSBCAPS_GLOBALFOCUS | ds::DSBCAPS_CTRLPOSITIONNOTIFY | ds::DSBCAPS_CTRLVOLUME | ds::DSBCAPS_LOCSOFTWARE;
static_assert(kBufferCaps == 0x8188);
constexpr std::uint32_t kWakeMs = 100;
constexpr int kMaxReadsPerRefill = 999;
constexpr std::size_t kMaxNameBytes = 255;

const ov_callbacks kCallbacks{&BgmFileRead, &BgmFileSeek, &BgmFileClose, &BgmFileTell};

// The stream thread asks for two levels above normal; best effort, as an unprivileged process
// may not lower its nice value.
void RaiseThisThreadPriority() noexcept {
    const auto tid = static_cast<id_t>(::gettid());
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, tid);
    if (errno == 0) (void)::setpriority(PRIO_PROCESS, tid, nice - 2);
}

std::int32_t HalfSizeOf(std::int32_t oggBuffer) noexcept {
    // A half must hold whole frames (2 or 4 bytes): halves that split a frame would swap channels.
    return std::clamp(oggBuffer, ZT_BGM_HALF_MIN, ZT_BGM_HALF_MAX) / 4 * 4;
}

// A music file opened for the decoder: its source and identity, and whether it plays when that
// is already known.
struct CHECKED_MUSIC {
    ZT_BGM_FILE* source = nullptr; // null: no such file, or it failed the check
    std::optional<ZT_BGM_IDENTITY> identity;
    std::optional<bool> playable;
    std::uint64_t setupBytes = 0; // what libvorbis holds of the headers once the decoder opens it
};

// Opens the music's archive entry (or disk file) of the size the archive gives and checks that the
// decoder can set it up safely; a failed check is logged. The check is what `verdicts` (when
// given) remembers of the same file, else it reads the file and is remembered.
CHECKED_MUSIC OpenChecked(const std::string& name, std::int32_t size, ZT_BGM_VERDICTS* verdicts) {
    CHECKED_MUSIC music;
    if (size == 0) return music;
    ZT_BGM_FILE* source = ZT_OpenBgmFile(name.c_str());
    if (!source) return music;
    if (verdicts) music.identity = ZT_BgmIdentity(name, *source);
    std::optional<ZT_BGM_VERDICT> known;
    if (music.identity) known = verdicts->Find(*music.identity);
    std::string fault;
    if (known) {
        fault = known->fault;
        music.playable = known->playable;
        music.setupBytes = known->setupBytes;
    } else {
        hvn::VorbisFileShape shape;
        try {
            // The headers the check unpacks are charged as an open music's are, whatever the limit.
            const hvn::VorbisSetupBound bound{hvn::kMaxVorbisSetupBytes, &hvn::MemoryLedger::Process(), 0, true};
            fault = hvn::VorbisFileFault(source, kCallbacks, shape, bound);
            // Played as it decodes, each link at the sound buffer's one rate and channel count.
            if (fault.empty() && !shape.linksAlike) fault = "its links differ in rate or channels";
            music.setupBytes = shape.setupBytes;
            if (music.identity) verdicts->RememberCheck(*music.identity, fault, shape.setupBytes);
        } catch (const std::bad_alloc&) {
            // Memory, not the file: nothing is remembered of it.
            fault = "the memory to read it could not be had";
        }
    }
    if (!fault.empty()) {
        hvn::Logger.write(hvn::LogKind::Error, hvn::Unicode::FromUTF8("The music \"" + name + "\" is not played: " + fault));
        BgmFileClose(source);
        return music;
    }
    music.source = source;
    return music;
}

// Opens the decoder on a checked source, which it then owns; false, with the source closed, when
// the stream does not open.
bool OpenDecoder(ZT_BGM_FILE* source, OggVorbis_File& decoder) {
    if (ov_open_callbacks(source, &decoder, nullptr, 0, kCallbacks) != 0) {
        BgmFileClose(source); // a failed open leaves the source to its caller
        return false;
    }
    return true;
}

// What playing needs of an open stream: one or two channels, and a rate the sound buffers take.
// Its information, or null.
const vorbis_info* PlayableInfo(OggVorbis_File& decoder) {
    const vorbis_info* info = ov_info(&decoder, -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate < ds::DSBFREQUENCY_MIN ||
        info->rate > ds::DSBFREQUENCY_MAX) {
        return nullptr;
    }
    return info;
}

} // namespace

std::int32_t ZT_BgmVolume(std::int32_t volBgm, std::int32_t volMaster, std::int32_t level) noexcept {
    std::int64_t d = std::int64_t{volBgm} * volMaster / 100;
    if (d == 0 && volBgm != 0 && volMaster != 0) d = 1;
    // Past +-2^31 the outcome no longer changes, and level x d stays within 64 bits.
    d = QD_Saturated(d);
    const std::int64_t v = std::int64_t{level} * d;
    if (v < 1) return ds::DSBVOLUME_MIN;
    if (v >= 10000) return ds::DSBVOLUME_MAX;
    return static_cast<std::int32_t>(2000.0f * std::log10(static_cast<float>(v) / 10000.0f));
}

void ZT_ReadLoopComment(std::string_view comment, std::int32_t& loopStart, std::int32_t& loopLength) noexcept {
    const bool start = comment.find("LOOPSTART") != std::string_view::npos;
    const bool length = comment.find("LOOPLENGTH") != std::string_view::npos;
    const std::size_t equals = comment.find('=');
    if ((!start && !length) || equals == std::string_view::npos) return;
    std::string_view number = comment.substr(equals + 1);
    while (!number.empty() && (number.front() == ' ' || number.front() == '\t')) number.remove_prefix(1);
    if (!number.empty() && number.front() == '+') number.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc{} || end == number.data()) return;
    if (start) loopStart = value;
    if (length) loopLength = value;
}

namespace {

ZT_RESERVED_ROOM& Room() {
    static ZT_RESERVED_ROOM room;
    return room;
}

} // namespace

std::int64_t ZT_BGM_PLAYER::BufferBytes(std::int32_t oggBuffer) noexcept {
    return std::int64_t{5} * HalfSizeOf(oggBuffer); // decode 2, staging 1, sound buffer 2
}

void ZT_BGM_PLAYER::ReserveRoom(std::int32_t oggBuffer) { Room().Reserve(RoomBytes(oggBuffer)); }

ZT_BGM_PLAYER::ZT_BGM_PLAYER(ds::IDirectSound8* sound, const ZT_PLAYER_SETTINGS& settings, std::int32_t oggBuffer,
                             ZT_BGM_VERDICTS* verdicts)
    : m_sound(sound), m_settings(settings), m_halfSize(HalfSizeOf(oggBuffer)), m_decodeSize(2 * m_halfSize),
      m_verdicts(verdicts) {
    if (m_sound) m_sound->AddRef();
}

ZT_BGM_PLAYER::~ZT_BGM_PLAYER() {
    Close();
    if (m_sound) m_sound->Release();
}

bool ZT_BgmPlayable(const char* name, ZT_BGM_VERDICTS* verdicts, std::uint64_t* setupBytes) {
    if (setupBytes) *setupBytes = 0;
    if (!name) return false;
    const std::string music(name, strnlen(name, kMaxNameBytes));
    CHECKED_MUSIC checked = OpenChecked(music, QD_ARCHIVE::GetFileSize(music.c_str()), verdicts);
    if (!checked.source) return false;
    if (checked.playable) {
        BgmFileClose(checked.source);
        if (setupBytes && *checked.playable) *setupBytes = checked.setupBytes;
        return *checked.playable;
    }
    OggVorbis_File decoder;
    bool playable = false;
    {
        // The headers, while they are unpacked here, as an open music's.
        hvn::LedgerCharge headers;
        headers.force(static_cast<hvn::int64>(checked.setupBytes));
        if (OpenDecoder(checked.source, decoder)) {
            playable = PlayableInfo(decoder) != nullptr;
            ov_clear(&decoder); // closes the source through BgmFileClose
        }
    }
    if (checked.identity) verdicts->RememberPlayable(*checked.identity, playable);
    if (setupBytes && playable) *setupBytes = checked.setupBytes;
    return playable;
}

bool ZT_BGM_PLAYER::Open(const char* name) {
    std::lock_guard api(m_api);
    CloseLocked();
    m_deviceRefused = false;
    m_headerBytes = 0;
    if (!m_sound || !name) return false;
    if (OpenLocked(name) && StartThread()) {
        std::lock_guard lock(m_lock);
        m_opened = true;
        return true;
    }
    CloseLocked(); // releases what the failed open had made
    return false;
}

bool ZT_BGM_PLAYER::OpenLocked(const char* name) {
    std::lock_guard lock(m_lock);
    std::lock_guard decode(m_decodeLock);
    // The decode and staging buffers, and the sound buffer's two halves made below.
    Room().Hold(m_charge, std::int64_t{m_decodeSize} + m_halfSize + std::int64_t{2} * m_halfSize);
    m_decode.assign(static_cast<std::size_t>(m_decodeSize), 0);
    m_staging.assign(static_cast<std::size_t>(m_halfSize), 0);
    m_name.assign(name, strnlen(name, kMaxNameBytes));

    m_fileSize = QD_ARCHIVE::GetFileSize(m_name.c_str());
    m_streamNumber = 0;
    m_fill = 0;
    CHECKED_MUSIC checked = OpenChecked(m_name, m_fileSize, m_verdicts);
    if (!checked.source) return false;
    if (checked.playable == false) {
        BgmFileClose(checked.source);
        return false;
    }
    auto decoder = std::make_unique<OggVorbis_File>();
    // What libvorbis unpacks of the headers, held while the decoder is open: charged as the
    // buffers are, whatever the limit.
    m_headerBytes = checked.setupBytes;
    m_headersCharge.force(static_cast<hvn::int64>(checked.setupBytes));
    const bool opened = OpenDecoder(checked.source, *decoder);
    if (opened) m_decoder = std::move(decoder);
    const vorbis_info* info = opened ? PlayableInfo(*m_decoder) : nullptr;
    if (checked.identity) m_verdicts->RememberPlayable(*checked.identity, info != nullptr);
    if (!info) return false;
    // From here on the file plays: a failure is the sound device's.
    m_deviceRefused = true;
    m_frameBytes = info->channels * 2;
    m_loopStart = -1;
    m_loopLength = -1;
    if (const vorbis_comment* comments = ov_comment(m_decoder.get(), -1)) {
        for (int i = 0; i < comments->comments; ++i) {
            const std::string_view text(comments->user_comments[i],
                                        static_cast<std::size_t>(std::max(comments->comment_lengths[i], 0)));
            ZT_ReadLoopComment(text, m_loopStart, m_loopLength);
        }
    }
    // Loop points that are negative, empty or past the stream are ignored: the music plays to
    // its end (and loops from the start) instead of seeking outside the data.
    const std::int64_t total = ov_pcm_total(m_decoder.get(), -1);
    const std::int64_t loopFrom = m_loopStart == -1 ? 0 : m_loopStart;
    if (m_loopLength == -1 || m_loopStart < -1 || m_loopLength <= 0 || total < 0 ||
        loopFrom + m_loopLength > total) {
        m_loopStart = -1;
        m_loopLength = -1;
    }

    const ds::WAVEFORMATEX format{ds::WAVE_FORMAT_PCM,
                                  static_cast<std::uint16_t>(info->channels),
                                  static_cast<std::uint32_t>(info->rate),
                                  static_cast<std::uint32_t>(info->rate) * static_cast<std::uint32_t>(m_frameBytes),
                                  static_cast<std::uint16_t>(m_frameBytes),
                                  16,
                                  0};
    ds::DSBUFFERDESC desc;
    desc.dwFlags = kBufferCaps;
    desc.dwBufferBytes = static_cast<std::uint32_t>(2 * m_halfSize);
    desc.lpwfxFormat = &format;
    if (ds::FAILED(m_sound->CreateSoundBuffer(&desc, &m_buffer, nullptr))) return false;

    ds::IDirectSoundNotify* notify = nullptr;
    if (ds::FAILED(m_buffer->QueryNotify(&notify))) return false;
    const ds::DSBPOSITIONNOTIFY positions[3] = {{0, &m_events[0]},
                                                {static_cast<std::uint32_t>(m_halfSize), &m_events[1]},
                                                {ds::DSBPN_OFFSETSTOP, &m_events[2]}};
    const ds::HRESULT notified = notify->SetNotificationPositions(3, positions);
    notify->Release();
    if (ds::FAILED(notified)) return false;

    void* whole = nullptr;
    std::uint32_t bytes = 0;
    if (ds::FAILED(m_buffer->Lock(0, 0, &whole, &bytes, nullptr, nullptr, ds::DSBLOCK_ENTIREBUFFER))) return false;
    std::memset(whole, 0, bytes);
    m_buffer->Unlock(whole, bytes, nullptr, 0);
    m_buffer->SetVolume(0);
    m_buffer->SetCurrentPosition(0);
    m_deviceRefused = false;
    return true;
}

bool ZT_BGM_PLAYER::StartThread() {
    m_stopRequest.store(false, std::memory_order_release);
    m_threadEnded.store(false, std::memory_order_release);
    // The stack libvorbis's table set-up was bounded for (docs/player.md, Ogg Vorbis headers).
    // Without it the music is not played; the game plays on.
    std::string fault;
    try {
        m_thread = hvn::WorkerThread("the music thread", "MusicStream", hvn::WorkerThread::ProgramStackBytes,
                                     [this] { StreamThread(); });
        return true;
    } catch (const hvn::ThreadStartError& error) {
        fault = hvn::Unicode::ToUTF8(error.message());
    } catch (const std::bad_alloc&) {
        fault = "the music thread could not start: out of memory";
    }
    m_threadEnded.store(true, std::memory_order_release);
    hvn::Logger.write(hvn::LogKind::Error, hvn::Unicode::FromUTF8("The music \"" + m_name + "\" is not played: " + fault));
    return false;
}

// Player lock not held: the thread takes it.
void ZT_BGM_PLAYER::JoinThread() {
    if (!m_thread.joinable()) return;
    m_stopRequest.store(true, std::memory_order_release);
    m_events[2].Set(); // wakes it now rather than at its next time-out
    m_thread.join();
}

void ZT_BGM_PLAYER::Play(bool loop) {
    std::lock_guard api(m_api);
    if (!m_opened) return;
    {
        std::lock_guard lock(m_lock);
        if (m_playing) return;
    }
    // At the end of a music its thread leaves (or is leaving): a new play needs a new one.
    if (ThreadEnded() || m_stopRequest.load(std::memory_order_acquire)) {
        JoinThread();
        if (!StartThread()) return;
    }
    std::lock_guard lock(m_lock);
    std::lock_guard decode(m_decodeLock);
    // The decode state starts afresh before the first refill, so nothing decoded for an earlier
    // play (or its end) leaks into this one.
    ov_pcm_seek(m_decoder.get(), 0);
    m_fill = 0;
    m_loop = loop;
    m_decodeEnded = false;
    m_dataExhausted = false;
    m_progress = false;
    m_lastResult = 0;

    void* whole = nullptr;
    std::uint32_t bytes = 0;
    if (ds::FAILED(m_buffer->Lock(0, 0, &whole, &bytes, nullptr, nullptr, ds::DSBLOCK_ENTIREBUFFER))) return;
    Refill();
    CopyStaging(0);
    Refill();
    CopyStaging(1);
    Refill();
    m_buffer->Unlock(whole, bytes, nullptr, 0);

    m_playing = true;
    m_paused = false;
    m_stopped = false;
    m_cursorHalf = 0;
    m_buffer->SetCurrentPosition(0);
    m_buffer->SetVolume(m_muted ? ds::DSBVOLUME_MIN : m_volume);
    m_buffer->Play(0, 0, ds::DSBPLAY_LOOPING);
}

bool ZT_BGM_PLAYER::CopyStaging(std::int32_t half) {
    void* part = nullptr;
    std::uint32_t bytes = 0;
    const auto offset = static_cast<std::uint32_t>(half * m_halfSize);
    if (ds::FAILED(m_buffer->Lock(offset, static_cast<std::uint32_t>(m_halfSize), &part, &bytes, nullptr, nullptr, 0))) {
        return false;
    }
    std::memcpy(part, m_staging.data(), bytes);
    m_buffer->Unlock(part, bytes, nullptr, 0);
    m_halfHasMusic[half] = m_stagingHasMusic;
    return true;
}

void ZT_BGM_PLAYER::Refill() {
    if (!m_buffer) return;
    if (!m_decodeEnded) {
        const std::int64_t loopFrom = m_loopStart == -1 ? 0 : m_loopStart;
        const std::int64_t loopEnd = loopFrom + m_loopLength;
        for (int i = 0; i < kMaxReadsPerRefill; ++i) {
            const std::int64_t p = ov_pcm_tell(m_decoder.get());
            if (m_fill >= m_decodeSize / 2) break;
            auto* into = reinterpret_cast<char*>(m_decode.data() + m_fill);
            long n = ov_read(m_decoder.get(), into, m_decodeSize - m_fill, 0, 2, 1, &m_streamNumber);
            if (n <= 0) {
                m_lastResult = n < 0 ? static_cast<std::int32_t>(n) : 1;
                // A looping music starts over (from its loop start after an error); one that
                // fails or ends again before giving any data has nothing to loop: it ends.
                if (m_loop && m_progress) {
                    const int moved = n < 0 ? ov_pcm_seek(m_decoder.get(), loopFrom) : ov_raw_seek(m_decoder.get(), 0);
                    m_progress = false;
                    if (moved == 0) continue;
                }
                m_decodeEnded = true;
                break;
            }
            m_progress = true;
            if (m_loopLength != -1 && n / m_frameBytes + p >= loopEnd) {
                n = static_cast<long>(std::max<std::int64_t>(loopEnd - p, 0) * m_frameBytes);
                ov_pcm_seek(m_decoder.get(), loopFrom);
            }
            m_fill += static_cast<std::int32_t>(n);
        }
    }
    if (m_fill >= m_halfSize) {
        std::memcpy(m_staging.data(), m_decode.data(), static_cast<std::size_t>(m_halfSize));
        std::memmove(m_decode.data(), m_decode.data() + m_halfSize, static_cast<std::size_t>(m_fill - m_halfSize));
        m_fill -= m_halfSize;
        m_stagingHasMusic = true;
    } else if (m_decodeEnded) {
        std::fill(m_staging.begin(), m_staging.end(), 0);
        std::memcpy(m_staging.data(), m_decode.data(), static_cast<std::size_t>(m_fill));
        m_stagingHasMusic = m_fill > 0;
        m_fill = 0;
        m_dataExhausted = true;
    }
}

void ZT_BGM_PLAYER::StreamThread() {
    RaiseThisThreadPriority();
    ds::Event* events[3] = {&m_events[0], &m_events[1], &m_events[2]};
    while (!m_stopRequest.load(std::memory_order_acquire)) {
        const std::uint32_t woken = ds::WaitForEvents(events, 3, kWakeMs);
        if (m_stopRequest.load(std::memory_order_acquire)) break;
        // The halves are told apart by where the play cursor is, not by which event woke the
        // thread: a notification left over from before a Stop or Play then changes nothing, and
        // a missed one is made up at the next time-out.
        OnCursor();
        if (woken == ds::WAIT_OBJECT_0 || woken == ds::WAIT_OBJECT_0 + 1) {
            m_handled.fetch_add(1, std::memory_order_acq_rel);
        }
    }
    m_threadEnded.store(true, std::memory_order_release);
}

void ZT_BGM_PLAYER::OnCursor() {
    std::unique_lock lock(m_lock);
    if (!m_buffer || !m_playing || m_paused || m_stopped) return;
    std::uint32_t play = 0;
    if (ds::FAILED(m_buffer->GetCurrentPosition(&play, nullptr))) return;
    const std::int32_t half = play < static_cast<std::uint32_t>(m_halfSize) ? 0 : 1;
    if (half == m_cursorHalf) return;
    m_cursorHalf = half;
    std::lock_guard decode(m_decodeLock);
    // Playback has entered a half without music: all of it has been heard.
    if (m_dataExhausted && !m_halfHasMusic[half]) {
        m_stopped = true;
        m_buffer->Stop();
        m_stopRequest.store(true, std::memory_order_release);
        return;
    }
    // A failed copy keeps the half's old content; the staged half is dropped all the same.
    CopyStaging(1 - half);
    lock.unlock();
    Refill();
}

void ZT_BGM_PLAYER::SetVolume(std::int32_t level) {
    std::lock_guard api(m_api);
    if (!m_sound) return;
    std::lock_guard lock(m_lock);
    m_volume = ZT_BgmVolume(m_settings.VolBgm, m_settings.VolMaster, level);
    ApplyVolumeLocked();
}

void ZT_BGM_PLAYER::SetMuted(bool muted) {
    std::lock_guard api(m_api);
    std::lock_guard lock(m_lock);
    m_muted = muted;
    ApplyVolumeLocked();
}

void ZT_BGM_PLAYER::ApplyVolumeLocked() {
    if (!m_opened || !m_playing || !m_buffer) return;
    std::uint32_t status = 0;
    if (ds::SUCCEEDED(m_buffer->GetStatus(&status))) {
        m_buffer->SetVolume(m_muted ? ds::DSBVOLUME_MIN : m_volume);
    }
}

void ZT_BGM_PLAYER::Pause(bool pause) {
    std::lock_guard api(m_api);
    std::lock_guard lock(m_lock);
    if (!m_opened || !m_playing) return;
    if (pause && !m_paused) {
        m_buffer->Stop();
        m_paused = true;
    } else if (!pause && m_paused) {
        m_buffer->Play(0, 0, ds::DSBPLAY_LOOPING);
        m_paused = false;
    }
}

void ZT_BGM_PLAYER::Stop() {
    std::lock_guard api(m_api);
    StopLocked();
}

void ZT_BGM_PLAYER::StopLocked() {
    std::lock_guard lock(m_lock);
    if (!m_opened || !m_playing) return;
    m_buffer->Stop();
    m_playing = false;
    m_paused = false;
    m_stopped = true;
}

void ZT_BGM_PLAYER::Close() {
    std::lock_guard api(m_api);
    CloseLocked();
}

// Also undoes a half-done Open.
void ZT_BGM_PLAYER::CloseLocked() {
    StopLocked();
    JoinThread();
    std::lock_guard lock(m_lock);
    std::lock_guard decode(m_decodeLock);
    if (m_buffer) {
        m_buffer->Release();
        m_buffer = nullptr;
    }
    for (ds::Event& event : m_events) event.Reset();
    if (m_decoder) {
        ov_clear(m_decoder.get()); // closes the source through BgmFileClose
        m_decoder.reset();
    }
    m_headersCharge.reset();
    m_decode = {};
    m_staging = {};
    Room().Hold(m_charge, 0);
    m_opened = false;
    m_playing = false;
    m_paused = false;
    m_stopped = false;
    m_loopStart = -1;
    m_loopLength = -1;
}

bool ZT_BGM_PLAYER::IsOpened() const {
    std::lock_guard lock(m_lock);
    return m_opened;
}

bool ZT_BGM_PLAYER::IsPlaying() const {
    std::lock_guard lock(m_lock);
    return m_playing;
}

bool ZT_BGM_PLAYER::IsPaused() const {
    std::lock_guard lock(m_lock);
    return m_paused;
}

bool ZT_BGM_PLAYER::IsStopped() const {
    std::lock_guard lock(m_lock);
    return m_stopped;
}

std::int32_t ZT_BGM_PLAYER::Volume() const {
    std::lock_guard lock(m_lock);
    return m_volume;
}

std::int32_t ZT_BGM_PLAYER::AppliedVolume() const {
    std::lock_guard lock(m_lock);
    std::int32_t volume = ds::DSBVOLUME_MIN;
    if (m_buffer) m_buffer->GetVolume(&volume);
    return volume;
}

std::int32_t ZT_BGM_PLAYER::LoopStart() const {
    std::lock_guard lock(m_lock);
    return m_loopStart;
}

std::int32_t ZT_BGM_PLAYER::LoopLength() const {
    std::lock_guard lock(m_lock);
    return m_loopLength;
}

std::uint64_t ZT_BGM_PLAYER::NotificationsSent() const noexcept {
    return m_events[0].SetCount() + m_events[1].SetCount();
}
