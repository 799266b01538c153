/*
 * Plays audio through XAudio2-style voices, with one record per sound in a table keyed by id. The
 * derived constructors open the engine and mastering voice; init then checks them, installs the
 * null sound and starts the fade thread. Calls on an id take m_mutex, look up the record and hand
 * the work to it, while the fade thread takes the same mutex to update the records about every 20
 * ms. init must succeed before sounds are used, since the fallback record is made there.
 */
#include "framework/audio/audio_xaudio2.hpp"

#include <chrono>
#include <cmath>
#include <numbers>

#include "framework/audio/audio_library_messages.hpp"
#include "framework/core/base/error.hpp"
#include "framework/core/engine/subsystem_log.hpp"
#include "framework/core/text/unicode.hpp"

namespace hvn {

namespace xa = sys::xaudio2;

namespace {

constexpr double kMaxFrequencyRatio = 2.0;

// The null audio: 0.5 s of a chirp from 220 Hz to 1100 Hz under a half-sine envelope.
Wave NullWave() {
    // The second sine's phase is 2*pi*220*(4t^2 + t), so its frequency is 220*(8t + 1): 220 Hz at
    // t = 0 and 1100 Hz at t = 0.5. The envelope sin(2*pi*t) is 0 at both ends, which avoids
    // clicks, and peaks at t = 0.25, where the amplitude is 0.5.
    return Wave(Duration(0.5), [](double t) {
        return 0.5 * std::sin(2.0 * std::numbers::pi * t) * std::sin((4.0 * t + 1.0) * 2.0 * std::numbers::pi * 220.0 * t);
    });
}

// getWave returns a reference, so its empty answer has to be an object that outlives the call.
const Wave& EmptyWave() {
    static const Wave wave;
    return wave;
}

} // namespace

namespace detail {

AudioXAudio2::AudioXAudio2(const char32_t* className) : m_className(className) {
    // Before the derived constructor opens the output: what the sound library says about a
    // missing device goes to the log, not to the player's terminal.
    RouteAudioLibraryMessages();
}

// The order matters. Clearing m_running makes the next fadePass return false, and the join waits
// for the thread to leave the table before it is cleared. The records go before the mastering
// voice, because XAudio2 voices must not outlive the voice they feed, and the engine goes last.
AudioXAudio2::~AudioXAudio2() {
    LogDestroyed(m_className);
    m_running.exchange(false);
    m_thread.join(); // from the thread itself, it lets the thread go instead
    m_table.clear();
    if (m_master) m_master->DestroyVoice();
    if (m_xaudio2) m_xaudio2->Release();
}

// False means the null record could not be made, and no thread has been started then. A thread
// that fails to start is thrown as an EngineError instead.
bool AudioXAudio2::initNullAudio() {
    auto data = std::make_unique<AudioData_X28>(std::make_shared<const Wave>(NullWave()), m_xaudio2, none, kMaxFrequencyRatio);
    if (!data->isValid()) return false;
    // Set before the thread starts, so this write needs no lock against the fade pass.
    m_table.setNullData(std::move(data));
    try {
        m_thread = WorkerThread("the audio fade thread", "AudioFade", WorkerThread::HelperStackBytes, [this] { threadMain(); });
    } catch (const ThreadStartError& error) {
        throw EngineError(error.message());
    }
    LogInitialized(m_className);
    return true;
}

// Two flags end the loop: m_threadStopped is tested before each pass, m_running comes back from
// fadePass after it. The sleep is outside the mutex, so other calls get their turn between passes.
void AudioXAudio2::threadMain() {
    // Run on this back-end itself (it is the engine's audio subsystem while the thread lives),
    // without virtual dispatch: the destructor chain rewrites the object's type while this runs.
    while (!m_threadStopped.load() && fadePass()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The caller must hold m_mutex. An id without an entry falls back to entry 0, so a released id
// acts on the null sound. For id 0 that lookup has just failed, hence nullptr, and callers then
// answer a neutral value.
AudioData_X28* AudioXAudio2::record(AudioID id) {
    if (AudioData_X28* data = m_table[id]) return data;
    return id != 0 ? m_table[0] : nullptr;
}

AudioID AudioXAudio2::create(Wave&& wave) {
    if (wave.empty()) return 0;
    return createShared(std::make_shared<const Wave>(std::move(wave)));
}

AudioID AudioXAudio2::createShared(std::shared_ptr<const Wave> wave) {
    if (wave == nullptr || wave->empty()) return 0;
    // Built before the lock is taken, so making the record does not hold up the fade pass or other
    // calls. An invalid one is dropped without ever getting an id.
    auto data = std::make_unique<AudioData_X28>(std::move(wave), m_xaudio2, none, kMaxFrequencyRatio);
    if (!data->isValid()) return 0;
    // Under the back-end mutex too, so the fade pass never meets a half-added entry.
    std::lock_guard lock(m_mutex);
    return m_table.add(std::move(data), String{});
}

void AudioXAudio2::release(AudioID id) {
    std::lock_guard lock(m_mutex);
    m_table.erase(id);
}

uint32 AudioXAudio2::samplingRate(AudioID id) {
    std::lock_guard lock(m_mutex);
    const AudioData_X28* data = record(id);
    return data ? data->wave().samplingRate() : 0;
}

size_t AudioXAudio2::samples(AudioID id) {
    std::lock_guard lock(m_mutex);
    const AudioData_X28* data = record(id);
    return data ? data->wave().size() : 0;
}

// The lock ends on return, so the caller reads the Wave without it.
const Wave& AudioXAudio2::getWave(AudioID id) {
    std::lock_guard lock(m_mutex);
    const AudioData_X28* data = record(id);
    return data ? data->wave() : EmptyWave();
}

void AudioXAudio2::setLoop(AudioID id, bool loop, uint64 loopBegin, uint64 loopEnd) {
    std::lock_guard lock(m_mutex);
    if (AudioData_X28* data = record(id)) data->setLoop(loop, loopBegin, loopEnd);
}

Optional<std::pair<uint64, uint64>> AudioXAudio2::getLoop(AudioID id) {
    std::lock_guard lock(m_mutex);
    const AudioData_X28* data = record(id);
    return data ? data->getLoop() : none;
}

// Only a fade above zero asks for a fade-in: 1.5 s requests PlayFadeIn with 1.5, while 0 or a
// negative time requests Play at once. With no record at all the answer is true.
bool AudioXAudio2::play(AudioID id, const Duration& fade) {
    std::lock_guard lock(m_mutex);
    AudioData_X28* data = record(id);
    if (!data) return true;
    const double f = fade.count();
    return f > 0.0 ? data->request(AudioCommand::PlayFadeIn, f) : data->request(AudioCommand::Play, 0.0);
}

void AudioXAudio2::pause(AudioID id, const Duration& fade) {
    std::lock_guard lock(m_mutex);
    AudioData_X28* data = record(id);
    if (!data) return;
    const double f = fade.count();
    f > 0.0 ? data->request(AudioCommand::PauseFadeOut, f) : data->request(AudioCommand::Pause, 0.0);
}

// Chooses between fade and immediate command as play does, but the result of the request is
// dropped.
void AudioXAudio2::stop(AudioID id, const Duration& fade) {
    std::lock_guard lock(m_mutex);
    AudioData_X28* data = record(id);
    if (!data) return;
    const double f = fade.count();
    f > 0.0 ? data->request(AudioCommand::StopFadeOut, f) : data->request(AudioCommand::Stop, 0.0);
}

void AudioXAudio2::playOneShot(AudioID id, double volume, double pitch) {
    std::lock_guard lock(m_mutex);
    if (AudioData_X28* data = record(id)) data->playOneShot(volume, pitch);
}

void AudioXAudio2::stopAllShots(AudioID id) {
    std::lock_guard lock(m_mutex);
    if (AudioData_X28* data = record(id)) data->stopAllShots();
}

bool AudioXAudio2::isPlaying(AudioID id) {
    std::lock_guard lock(m_mutex);
    const AudioData_X28* data = record(id);
    return data && data->isPlaying();
}

bool AudioXAudio2::isPaused(AudioID id) {
    std::lock_guard lock(m_mutex);
    const AudioData_X28* data = record(id);
    return data && data->isPaused();
}

int64 AudioXAudio2::posSample(AudioID id) {
    std::lock_guard lock(m_mutex);
    const AudioData_X28* data = record(id);
    return data ? data->posSample() : 0;
}

int64 AudioXAudio2::streamPosSample(AudioID id) {
    std::lock_guard lock(m_mutex);
    const AudioData_X28* data = record(id);
    return data ? data->streamPosSample() : 0;
}

int64 AudioXAudio2::samplesPlayed(AudioID id) {
    std::lock_guard lock(m_mutex);
    const AudioData_X28* data = record(id);
    return data ? data->samplesPlayed() : 0;
}

void AudioXAudio2::setPosSample(AudioID id, int64 pos) {
    std::lock_guard lock(m_mutex);
    if (AudioData_X28* data = record(id)) data->setPosSample(pos);
}

void AudioXAudio2::setVolumeLR(AudioID id, const std::pair<double, double>& volume) {
    std::lock_guard lock(m_mutex);
    if (AudioData_X28* data = record(id)) data->setVolumeLR(volume.first, volume.second);
}

std::pair<double, double> AudioXAudio2::getVolumeLR(AudioID id) {
    std::lock_guard lock(m_mutex);
    const AudioData_X28* data = record(id);
    return data ? data->getVolumeLR() : std::pair{1.0, 1.0};
}

void AudioXAudio2::setSpeed(AudioID id, double speed) {
    std::lock_guard lock(m_mutex);
    if (AudioData_X28* data = record(id)) data->setSpeed(speed);
}

double AudioXAudio2::getSpeed(AudioID id) {
    std::lock_guard lock(m_mutex);
    const AudioData_X28* data = record(id);
    return data ? data->getSpeed() : 1.0;
}

std::pair<double, double> AudioXAudio2::getMinMaxSpeed(AudioID id) {
    std::lock_guard lock(m_mutex);
    const AudioData_X28* data = record(id);
    return data ? data->getMinMaxSpeed() : std::pair{1.0, 1.0};
}

// Runs one extra pass on the calling thread; false once destruction has begun.
bool AudioXAudio2::updateFade() { return fadePass(); }

// Uses its own flag rather than m_running, so updateFade still works and returns true after the
// thread has gone. Do not call it holding m_mutex: the thread may be waiting for that mutex, and
// the join would never end.
void AudioXAudio2::stopFadeThread() {
    m_threadStopped.store(true);
    m_thread.join();
}

bool AudioXAudio2::fadePass() {
    std::lock_guard lock(m_mutex);
    m_table.forEach([](uint32, AudioData_X28& data) { data.update(); });
    return m_running.load();
}

// Blocks the caller while the volume drops by a quarter every 10 ms. From 1.0 it takes 27 steps,
// about 270 ms, to get below 0.0005. A second call returns at once, as the volume is already low.
void AudioXAudio2::fadeMasterVolume() {
    while (m_masterVolume > 0.0005) {
        m_masterVolume *= 0.75;
        if (m_master) m_master->SetVolume(static_cast<float>(m_masterVolume));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace detail

// A constructor cannot report failure, so an engine that does not open just leaves early, and init
// finds the mastering voice missing.
CAudio_X28::CAudio_X28() : AudioXAudio2(U"CAudio_X28") {
    xa::IXAudio2* engine = nullptr;
    if (xa::FAILED(xa::XAudio2Create(&engine, 0, xa::XAUDIO2_DEFAULT_PROCESSOR))) return;
    m_xaudio2 = engine;
    m_xaudio2->CreateMasteringVoice(&m_master, xa::XAUDIO2_DEFAULT_CHANNELS, xa::XAUDIO2_DEFAULT_SAMPLERATE, 0);
}

bool CAudio_X28::init() {
    detail::LogInitStarted(m_className);
    if (!m_master || xa::FAILED(m_master->GetChannelMask(&m_channelMask))) return false;
    return initNullAudio();
}

CAudio_X27::CAudio_X27() : AudioXAudio2(U"CAudio_X27") {
    xa::IXAudio2* engine = nullptr;
    if (xa::FAILED(xa::XAudio2Create(&engine, 0, xa::XAUDIO2_ANY_PROCESSOR))) return;
    m_xaudio2 = engine;
    m_xaudio2->CreateMasteringVoice(&m_master, xa::XAUDIO2_DEFAULT_CHANNELS, xa::XAUDIO2_DEFAULT_SAMPLERATE, 0);
}

// Also wants a non-zero output rate, where CAudio_X28 asks for the channel mask.
bool CAudio_X27::init() {
    detail::LogInitStarted(m_className);
    // The output's details stand in for device 0's.
    if (!m_xaudio2 || !m_master || m_xaudio2->OutputSampleRate() == 0) return false;
    return initNullAudio();
}

} // namespace hvn
