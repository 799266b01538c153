// Synthesised sound effects (WAVE) and looping music (Ogg Vorbis) of the demo game.
#include "tools/demogame/demo_audio.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "framework/audio/audio_format_ogg_vorbis.hpp"
#include "framework/audio/wave.hpp"
#include "framework/core/io/memory_writer.hpp"

namespace demogame {

namespace {

constexpr double kTau = 2.0 * std::numbers::pi;

enum class Shape { Sine, Square, Triangle };

// Takes phase in whole cycles and keeps only the fraction, so callers may let it grow without
// limit. The result stays within -1..1.
double Oscillator(Shape shape, double phase) {
    const double p = phase - std::floor(phase);
    switch (shape) {
    case Shape::Square:
        // Odd harmonics up to the fifth: a square's colour without its aliasing.
        return (std::sin(kTau * p) + std::sin(3 * kTau * p) / 3 + std::sin(5 * kTau * p) / 5) * 0.8;
    // Rises from -1 at p = 0 to 1 at p = 0.5, then falls back. A triangle note therefore starts at
    // -1, not 0, and relies on the caller's attack ramp to begin silently.
    case Shape::Triangle: return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
    case Shape::Sine: break;
    }
    return std::sin(kTau * p);
}

// The same noise on every build.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : m_state(seed) {}
    double Next() {
        m_state = m_state * 1664525u + 1013904223u;
        // The top 24 bits of the state give 0..2^24-1; dividing by 2^23 and subtracting 1 maps
        // that onto -1 up to, but not including, 1. The state update relies on unsigned 32-bit
        // wrap-around.
        return static_cast<double>(m_state >> 8) / static_cast<double>(1u << 23) - 1.0;
    }

private:
    std::uint32_t m_state;
};

// The clamp comes first because a mix of tone and noise can pass 1, and the cast would otherwise
// wrap a loud peak to the opposite sign.
std::int16_t ToPcm(double v) { return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0)); }

// Low byte first, whatever the host's byte order: 36 in four bytes becomes 24 00 00 00 in hex.
// bytes must not exceed 4, the width of value.
void PutLe(Bytes& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// ---- Sound effects

struct Effect {
    const char* name;
    double seconds;
    // Both must be above zero, since the sweep raises their ratio to a power. Halfway from 1400 to
    // 500 Hz the pitch is about 837 Hz, not 950.
    double fromHz, toHz; // an exponential sweep
    double noise;        // share of low-passed noise, 0..1
    Shape shape;
    double decay;        // envelope: exp(-decay * t)
    double stepSeconds;  // > 0: the pitch moves in steps of this length (jingles)
};

// An entry's position also picks its noise seed in MakeAudioFile, so reordering the table changes
// how the noisy effects sound.
constexpr std::array<Effect, 11> kEffects{{
    {"se/shot.wav", 0.07, 1400, 500, 0.1, Shape::Square, 30, 0},
    {"se/eshot.wav", 0.09, 700, 350, 0.0, Shape::Triangle, 25, 0},
    {"se/expl.wav", 0.45, 180, 50, 0.85, Shape::Sine, 9, 0},
    {"se/bigexpl.wav", 1.1, 120, 30, 0.8, Shape::Sine, 3.5, 0},
    {"se/item.wav", 0.2, 660, 1760, 0.0, Shape::Square, 8, 0.05},
    {"se/bomb.wav", 0.8, 500, 50, 0.6, Shape::Square, 3, 0},
    {"se/pause.wav", 0.25, 880, 660, 0.0, Shape::Sine, 6, 0.12},
    {"se/cursor.wav", 0.05, 1300, 1300, 0.0, Shape::Square, 40, 0},
    {"se/ok.wav", 0.16, 880, 1320, 0.0, Shape::Square, 10, 0.08},
    {"se/cancel.wav", 0.16, 660, 440, 0.0, Shape::Square, 10, 0.08},
    {"se/death.wav", 0.9, 900, 90, 0.5, Shape::Square, 2.5, 0},
}};

std::vector<std::int16_t> SynthesiseEffect(const Effect& e, std::uint32_t seed, std::int32_t rate = kEffectRate) {
    const auto count = static_cast<std::size_t>(e.seconds * rate);
    std::vector<std::int16_t> samples(count);
    Noise noise(seed);
    double phase = 0.0, low = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        double progress = t / e.seconds;
        if (e.stepSeconds > 0) {
            // Progress is held at the start of each step, so a stepped sweep never arrives at
            // toHz. With 0.2 s and steps of 0.05 s, progress is 0, 0.25, 0.5, 0.75, and 660 to
            // 1760 Hz plays as about 660, 843, 1078 and 1377 Hz.
            progress = std::floor(t / e.stepSeconds) * e.stepSeconds / e.seconds;
        }
        // The phase is summed sample by sample because the frequency keeps changing; computing
        // frequency times t would make the pitch run away from the intended sweep.
        phase += e.fromHz * std::pow(e.toHz / e.fromHz, progress) / rate;
        // One-pole low-pass: each sample moves a quarter of the way towards the new noise value.
        // That also makes the noise quieter, which the factor 2.0 in the mix partly offsets.
        low += (noise.Next() - low) * 0.25;
        const double tone = Oscillator(e.shape, phase);
        const double attack = std::min(1.0, t / 0.003);
        const double release = std::min(1.0, (e.seconds - t) / 0.005); // no click at the end
        const double v = ((1.0 - e.noise) * tone + e.noise * low * 2.0) * std::exp(-e.decay * t) * attack * release;
        samples[i] = ToPcm(v * 0.7);
    }
    return samples;
}

// Builds a 44-byte header followed by the samples as 16-bit mono. The sizes are written before the
// data, so the sample count must be final here.
Bytes Wave(const std::vector<std::int16_t>& samples, std::int32_t rate) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    Bytes out;
    out.reserve(44 + dataBytes);
    const auto tag = [&out](const char* four) { out.insert(out.end(), four, four + 4); };
    tag("RIFF");
    // The RIFF size counts everything after its own eight-byte tag and size: 44 - 8 = 36 bytes of
    // header plus the data.
    PutLe(out, 36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    PutLe(out, 16, 4);
    PutLe(out, 1, 2); // PCM
    PutLe(out, 1, 2); // mono
    PutLe(out, static_cast<std::uint32_t>(rate), 4);
    // Bytes per second, then bytes per frame: two each time a sample is played, as there is one
    // 16-bit channel.
    PutLe(out, static_cast<std::uint32_t>(rate) * 2, 4);
    PutLe(out, 2, 2);
    PutLe(out, 16, 2);
    tag("data");
    PutLe(out, dataBytes, 4);
    for (const std::int16_t s : samples) {
        PutLe(out, static_cast<std::uint16_t>(s), 2);
    }
    return out;
}

// ---- Music

struct Piece {
    const char* name;
    double bpm;
    std::int32_t introBars; // bass and pad only
    std::int32_t loopBars;
    std::int32_t key;       // MIDI note of the tonic
    std::array<std::int32_t, 4> chords;  // roots per bar, semitones above the key
    std::array<std::int32_t, 16> melody; // per eighth over two bars: pentatonic degrees, -1 rest
};

constexpr std::array<Piece, 3> kPieces{{
    {"bgm/title.ogg", 100, 1, 4, 57, {0, 5, 3, 7}, {0, -1, 2, 3, 4, -1, 3, 2, 1, -1, 2, -1, 0, -1, -1, -1}},
    {"bgm/stage.ogg", 140, 1, 8, 52, {0, 0, 8, 10}, {4, 3, 4, 5, 4, 2, 1, 2, 0, -1, 2, 3, 4, -1, 5, 6}},
    {"bgm/boss.ogg", 160, 0, 4, 50, {0, 1, 0, 6}, {0, 0, 5, 0, 4, 0, 3, 2, 0, 0, 5, 0, 6, 5, 4, 3}},
}};

constexpr hvn::int32 kMusicQuality = 20; // the codec's 1-100 scale

// Semitone offsets of the five degrees. Higher melody degrees wrap into the next octave, so degree
// 5 is the tonic again, 12 semitones up.
constexpr std::array<std::int32_t, 5> kPentatonic{0, 3, 5, 7, 10}; // minor

// Equal temperament around note 69 at 440 Hz: note 57 is twelve semitones lower and gives 220 Hz.
double NoteHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// Frames in a bar of four beats, rounded once. Synthesise and MusicLoops both multiply this same
// whole number, so the loop points fall exactly on the bar lines of the rendered music.
std::int32_t BarFrames(const Piece& p) { return static_cast<std::int32_t>(std::lround(kMusicRate * 4 * 60.0 / p.bpm)); }

// Adds one note: pan 0 left .. 1 right.
void AddNote(hvn::Wave& wave, std::size_t start, std::size_t length, double hz, Shape shape, double gain, double pan,
             double decay) {
    // A note that would run past the buffer is cut here, and its 10 ms fade-out is measured from
    // the cut, so it still ends near silence.
    const std::size_t end = std::min(wave.size(), start + length);
    for (std::size_t i = start; i < end; ++i) {
        const double t = static_cast<double>(i - start) / kMusicRate;
        const double remaining = static_cast<double>(end - i) / kMusicRate;
        const double env = std::min(1.0, t / 0.004) * std::min(1.0, remaining / 0.01) * std::exp(-decay * t);
        const double v = Oscillator(shape, hz * t) * env * gain;
        // Notes are added to what is already there, with no clamp. The gains keep the sum low: on
        // the left, pad 0.06, bass 0.11, lead 0.078 and hi-hat 0.03 reach 0.278 at most.
        wave[i].left += static_cast<float>(v * (1.0 - pan));
        wave[i].right += static_cast<float>(v * pan);
    }
}

// Renders intro and loop in one pass. No note outlasts its bar and each fades at both ends, so
// jumping from the end back to the loop start cuts no ringing tail.
hvn::Wave Synthesise(const Piece& p) {
    const std::int32_t bar = BarFrames(p);
    const std::size_t eighth = static_cast<std::size_t>(bar / 8);
    const std::size_t total = static_cast<std::size_t>(bar) * static_cast<std::size_t>(p.introBars + p.loopBars);
    hvn::Wave wave(total, hvn::Arg::samplingRate = static_cast<hvn::uint32>(kMusicRate));
    Noise noise(0xD3u + static_cast<std::uint32_t>(p.key));
    for (std::int32_t b = 0; b < p.introBars + p.loopBars; ++b) {
        const bool intro = b < p.introBars;
        // Counting restarts after the intro, so the loop opens on the first chord and the first
        // melody bar. The loop lengths in the table are multiples of four, so chords and melody
        // both finish a full cycle before repeating.
        const std::int32_t loopBar = intro ? b : b - p.introBars;
        const std::int32_t root = p.key + p.chords[static_cast<std::size_t>(loopBar % 4)];
        const std::size_t barStart = static_cast<std::size_t>(b) * static_cast<std::size_t>(bar);
        // Pad: the chord's root and fifth held through the bar.
        for (const std::int32_t interval : {12, 19}) {
            AddNote(wave, barStart, static_cast<std::size_t>(bar), NoteHz(root + interval), Shape::Sine, 0.06,
                    0.5, 0.4);
        }
        for (std::size_t step = 0; step < 8; ++step) {
            const std::size_t at = barStart + step * eighth;
            // Bass: eighths on the root, every other one an octave up.
            AddNote(wave, at, eighth, NoteHz(root - 12 + (step % 2 ? 12 : 0)), Shape::Triangle, 0.22, 0.5, 3.0);
            if (intro) {
                continue;
            }
            const std::int32_t degree = p.melody[static_cast<std::size_t>((loopBar % 2) * 8) + step];
            if (degree >= 0) {
                // Melody notes are counted from the key, not from the bar's chord. For key 52,
                // degree 6 gives 52 + 12 + 12 + 3 = 79. Rests must be filtered out beforehand, as
                // -1 would make an invalid index.
                const std::int32_t note = p.key + 12 + 12 * (degree / 5) + kPentatonic[static_cast<std::size_t>(degree % 5)];
                AddNote(wave, at, eighth, NoteHz(note), Shape::Square, 0.12, 0.35, 2.0);
            }
            if (step % 2 == 1) { // hi-hat on the off-beats
                const std::size_t hat = std::min(eighth / 4, total - at);
                for (std::size_t i = 0; i < hat; ++i) {
                    const double env = std::exp(-40.0 * static_cast<double>(i) / kMusicRate);
                    const auto v = static_cast<float>(noise.Next() * 0.05 * env);
                    wave[at + i].left += v * 0.6f;
                    wave[at + i].right += v;
                }
            }
        }
    }
    return wave;
}

Bytes EncodeVorbis(const hvn::Wave& wave, const hvn::Array<std::string>& comments, hvn::int32 serial) {
    hvn::MemoryWriter writer;
    if (!hvn::AudioFormat_OggVorbis().encode(wave, writer, kMusicQuality, serial, comments)) {
        throw std::runtime_error("the Vorbis encoder refused a sound");
    }
    const hvn::ByteArray bytes = writer.takeByteArray();
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // Copies the encoded bytes out, since data points into the local array that ends with this
    // function.
    return Bytes(data, data + static_cast<std::size_t>(bytes.size()));
}

} // namespace

// Loop start and length in frames, built once on first use. A piece without an intro starts its
// loop at 0.
const std::map<std::string, MusicLoop>& MusicLoops() {
    static const std::map<std::string, MusicLoop> loops = [] {
        std::map<std::string, MusicLoop> m;
        for (const Piece& p : kPieces) {
            m[p.name] = {BarFrames(p) * p.introBars, BarFrames(p) * p.loopBars};
        }
        return m;
    }();
    return loops;
}

// Renders the named file afresh on each call. An unknown name returns false and leaves out
// untouched; a failed encode throws instead.
bool MakeAudioFile(const std::string& name, Bytes& out) {
    for (std::size_t i = 0; i < kEffects.size(); ++i) {
        if (name == kEffects[i].name) {
            out = Wave(SynthesiseEffect(kEffects[i], 0x5E0u + static_cast<std::uint32_t>(i)), kEffectRate);
            return true;
        }
    }
    for (std::size_t i = 0; i < kPieces.size(); ++i) {
        if (name == kPieces[i].name) {
            // The lookup cannot miss, because the map is filled from the same table that just
            // matched the name.
            const MusicLoop& loop = MusicLoops().at(name);
            out = EncodeVorbis(Synthesise(kPieces[i]),
                               {"LOOPSTART=" + std::to_string(loop.start), "LOOPLENGTH=" + std::to_string(loop.length)},
                               0x44454D30 + static_cast<hvn::int32>(i));
            return true;
        }
    }
    return false;
}

Bytes MakeLargeSound(std::int32_t index, double seconds) {
    Noise pick(0x1A26Eu + static_cast<std::uint32_t>(index) * 2654435761u);
    // Maps a draw from -1..1 onto low..high; a draw of 0 between 80 and 1600 gives 840. The braced
    // initialiser below evaluates left to right, so the order of its fields fixes which draw each
    // one gets, and reordering them changes the sounds.
    const auto between = [&pick](double low, double high) { return low + (high - low) * (pick.Next() + 1.0) / 2.0; };
    constexpr std::array<Shape, 3> shapes{Shape::Sine, Shape::Square, Shape::Triangle};
    // A slow decay: heard to the end, as a sound of this length is.
    const Effect e{"", seconds, between(80, 1600), between(80, 1600), between(0.0, 0.7),
                   shapes[static_cast<std::size_t>(index) % shapes.size()], between(0.3, 2.0),
                   index % 4 == 0 ? between(0.05, 0.2) : 0.0};
    const std::vector<std::int16_t> samples = SynthesiseEffect(e, 0x5E0u + static_cast<std::uint32_t>(index), kMusicRate);
    hvn::Wave wave(samples.size(), hvn::Arg::samplingRate = static_cast<hvn::uint32>(kMusicRate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Undoes the scaling of ToPcm, then puts the mono signal on both channels.
        const float v = static_cast<float>(samples[i]) / 32767.0f;
        wave[i] = {v, v};
    }
    return EncodeVorbis(wave, {}, 0x4C524730 + index);
}

} // namespace demogame
