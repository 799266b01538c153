// The namespace Wave with its sampling-rate constants, the script type Wave (stereo samples at
// one rate) and the script type Audio (a shared handle of a playable sound).
#include <angelscript.h>

#include <new>

#include "framework/audio/audio.hpp"
#include "framework/audio/wave.hpp"
#include "framework/core/text/string.hpp"
#include "framework/script/registrars.hpp"
#include "framework/script/script_size_limit.hpp"
#include "framework/script/script_tags.hpp"

using namespace AngelScript;

namespace hvn::detail {

namespace {

// Exposes the native Wave and Audio classes to AngelScript under script names that must already
// exist, since the code attaches only behaviours, methods and constants to them. The engine
// supplies raw memory for each script value, and the Construct wrappers build the native object in
// it. Wave constructors that take a count or a duration first pass through WaveFits, which decides
// between the requested buffer and an empty wave. RegisterWave publishes the rate constants and
// then the Wave members. RegisterAudio names Wave and Duration in its declarations, so those types
// must be known to the engine before it runs.
constexpr uint32 MinSamplingRate = Wave::MinSamplingRate;
constexpr uint32 DefaultSamplingRate = Wave::DefaultSamplingRate;
constexpr uint32 MaxSamplingRate = Wave::MaxSamplingRate;

// Turns the by-value rate that a script passes into the named argument the native Wave
// constructors take; no range is checked on the way.
Arg::samplingRate_ RateOf(const SamplingRateValue& rate) { return {rate.value}; }

// Placement new, because the engine has already allocated the memory and only wants the object
// started in it. This is also the fallback when a requested size is refused.
void ConstructWave(Wave* self) { new (self) Wave(); }
void CopyConstructWave(const Wave& other, Wave* self) { new (self) Wave(other); }
// Counts and durations are checked against the script limit first; a refused one leaves an empty
// wave, so the engine's cleanup after the exception destroys a constructed object.
bool WaveFits(double frames) { return FitsScriptLimit(frames, sizeof(WaveSample), "Wave"); }
// Converts seconds to frames before asking the limit: 2 s at 44100 gives 88200 frames. The negated
// comparison lets zero, negative and NaN durations through without asking, so a product of 0 or
// less never reaches the limit check.
bool WaveFits(const Duration& duration, uint32 rate) {
    return !(duration.count() > 0.0) || WaveFits(duration.count() * rate);
}

// The count is in stereo frames. A uint32 converts to double exactly, so the limit sees the true
// number even near the top of the range.
void ConstructWaveCount(uint32 count, SamplingRateValue rate, Wave* self) {
    if (!WaveFits(count)) return ConstructWave(self);
    // The count is widened to size_t before the call, so the native constructor receives a size
    // and not a 32-bit integer that could match some other overload.
    new (self) Wave(size_t{count}, RateOf(rate));
}
// The same rate must go to the check and to the constructor, because the memory needed depends on
// both: 60 s is 2646000 frames at 44100 but 2880000 at 48000.
void ConstructWaveDuration(const Duration& duration, SamplingRateValue rate, Wave* self) {
    if (!WaveFits(duration, rate.value)) return ConstructWave(self);
    new (self) Wave(duration, RateOf(rate));
}
// The fill sample does not change the size, so the check is the same as for the plain count.
void ConstructWaveCountSample(uint32 count, const WaveSample& sample, SamplingRateValue rate, Wave* self) {
    if (!WaveFits(count)) return ConstructWave(self);
    new (self) Wave(size_t{count}, sample, RateOf(rate));
}
void ConstructWaveDurationSample(const Duration& duration, const WaveSample& sample, SamplingRateValue rate, Wave* self) {
    if (!WaveFits(duration, rate.value)) return ConstructWave(self);
    new (self) Wave(duration, sample, RateOf(rate));
}
// Wrapping the string in FilePath selects the native constructor that takes a path. The length is
// not known at this point, so this form has no count to hand to WaveFits.
void ConstructWaveFile(const String& path, Wave* self) { new (self) Wave(FilePath(path)); }
// The instrument and key numbers are 8-bit values in the synthesiser.
void ConstructWaveInstrument(int32 instrument, int32 key, const Duration& duration, double velocity,
                             SamplingRateValue rate, Wave* self) {
    // The note is rendered into the duration and one second more.
    if (!WaveFits(duration + Duration(1.0), rate.value)) return ConstructWave(self);
    // The casts keep the low 8 bits, so 256 becomes 0 and -1 becomes 255. The extra second belongs
    // to the check alone and duration is passed on unchanged: a 3 s note at 44100 is checked as
    // 176400 frames.
    new (self) Wave(static_cast<uint8>(instrument), static_cast<uint8>(key), duration, velocity, RateOf(rate));
}
// Runs the destructor only. The memory belongs to the engine, so deleting it here would free it
// twice.
void DestructWave(Wave* self) { self->~Wave(); }
void AssignWave(const Wave& other, Wave* self) { self->assign(other); }
// The explicit cast works whether or not the native conversion operator is marked explicit.
bool WaveToBool(const Wave* self) { return static_cast<bool>(*self); }
void SetWaveSamplingRate(uint32 rate, Wave* self) { self->setSamplingRate(rate); }
// Narrows the native count to the uint32 that the script declarations promise. Both samples and
// lengthSample are served by this one function.
uint32 WaveSamples(const Wave* self) { return static_cast<uint32>(self->samples()); }
double WaveLengthSec(const Wave* self) { return self->lengthSec(); }

void ConstructAudio(Audio* self) { new (self) Audio(); }
void CopyConstructAudio(const Audio& other, Audio* self) { new (self) Audio(other); }
void ConstructAudioWave(const Wave& wave, Audio* self) { new (self) Audio(wave); }
void ConstructAudioFile(const String& path, Audio* self) { new (self) Audio(FilePath(path)); }
void DestructAudio(Audio* self) { self->~Audio(); }
bool AudioToBool(const Audio* self) { return !self->isEmpty(); }
// The object comes last to suit asCALL_CDECL_OBJLAST, so the left operand of the script's == is
// self and the right one is other.
bool AudioEquals(const Audio& other, const Audio* self) { return *self == other; }
uint32 AudioSamples(const Audio* self) { return static_cast<uint32>(self->samples()); }

// The default namespace is state kept by the engine. It has to be set back to the global one at
// the end, or whatever is registered next would land inside Wave.
void RegisterWaveConstants(asIScriptEngine* engine) {
    engine->SetDefaultNamespace("Wave");
    // The engine keeps the address and not a copy, so the constants need static storage. The cast
    // is there because the call takes a non-const pointer; the const in the declaration is what
    // makes the script compiler refuse a write.
    engine->RegisterGlobalProperty("const uint32 MinSamplingRate", const_cast<uint32*>(&MinSamplingRate));
    engine->RegisterGlobalProperty("const uint32 DefaultSamplingRate", const_cast<uint32*>(&DefaultSamplingRate));
    engine->RegisterGlobalProperty("const uint32 MaxSamplingRate", const_cast<uint32*>(&MaxSamplingRate));
    engine->SetDefaultNamespace("");
}

} // namespace

void RegisterWave(asIScriptEngine* engine) {
    RegisterWaveConstants(engine);
    const char* t = "Wave";
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(ConstructWave), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Wave& in)", asFUNCTION(CopyConstructWave), asCALL_CDECL_OBJLAST);
    // The default rate is text compiled with the calling script, so it is not tied to
    // DefaultSamplingRate. A change of that constant must be repeated by hand in each declaration
    // that spells out 44100.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(uint32, Arg::samplingRate_v = (Arg::samplingRate = 44100))", asFUNCTION(ConstructWaveCount), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Duration& in, Arg::samplingRate_v = (Arg::samplingRate = 44100))", asFUNCTION(ConstructWaveDuration), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(uint32, const WaveSample& in, Arg::samplingRate_v = (Arg::samplingRate = 44100))", asFUNCTION(ConstructWaveCountSample), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Duration& in, const WaveSample& in, Arg::samplingRate_v = (Arg::samplingRate = 44100))", asFUNCTION(ConstructWaveDurationSample), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const String& in)", asFUNCTION(ConstructWaveFile), asCALL_CDECL_OBJLAST);
    // The C++ parameters must follow this order exactly, with the object pointer after the rate,
    // because asFUNCTION does not compare the function with the declaration.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(int32 instrumrnt, int32 key, const Duration& in, double velocity = 1.0, Arg::samplingRate_v = (Arg::samplingRate = 44100))", asFUNCTION(ConstructWaveInstrument), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_DESTRUCT, "void f()", asFUNCTION(DestructWave), asCALL_CDECL_OBJLAST);

    // asMETHODPR spells out the signature to pick one overload of operator=. The returned
    // reference is what lets scripts chain assignments.
    engine->RegisterObjectMethod(t, "Wave& opAssign(const Wave& in)", asMETHODPR(Wave, operator=, (const Wave&), Wave&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "void assign(const Wave& in)", asFUNCTION(AssignWave), asCALL_CDECL_OBJLAST);
    // Lets a Wave stand where a bool is expected, without a named call.
    engine->RegisterObjectMethod(t, "bool opImplConv() const", asFUNCTION(WaveToBool), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "uint32 samplingRate() const", asMETHOD(Wave, samplingRate), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "void setSamplingRate(uint32)", asFUNCTION(SetWaveSamplingRate), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "uint32 samples() const", asFUNCTION(WaveSamples), asCALL_CDECL_OBJLAST);
    // A second script name for the same count as samples.
    engine->RegisterObjectMethod(t, "uint32 lengthSample() const", asFUNCTION(WaveSamples), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "double lengthSec() const", asFUNCTION(WaveLengthSec), asCALL_CDECL_OBJLAST);
}

void RegisterAudio(asIScriptEngine* engine) {
    const char* t = "Audio";
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(ConstructAudio), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Audio& in)", asFUNCTION(CopyConstructAudio), asCALL_CDECL_OBJLAST);
    // Makes a playable sound from samples built in script, which ties the two types together;
    // getWave leads back the other way.
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const Wave& in)", asFUNCTION(ConstructAudioWave), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_CONSTRUCT, "void f(const String& in)", asFUNCTION(ConstructAudioFile), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour(t, asBEHAVE_DESTRUCT, "void f()", asFUNCTION(DestructAudio), asCALL_CDECL_OBJLAST);

    engine->RegisterObjectMethod(t, "Audio& opAssign(const Audio& in)", asMETHODPR(Audio, operator=, (const Audio&), Audio&), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "void release()", asMETHOD(Audio, release), asCALL_THISCALL);
    // The opposite of isEmpty, so an Audio that holds no sound converts to false.
    engine->RegisterObjectMethod(t, "bool opImplConv() const", asFUNCTION(AudioToBool), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "bool isEmpty() const", asMETHOD(Audio, isEmpty), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "uint32 id() const", asMETHOD(Audio, id), asCALL_THISCALL);
    // AngelScript derives != from opEquals, so this one entry serves both operators.
    engine->RegisterObjectMethod(t, "bool opEquals(const Audio& in)", asFUNCTION(AudioEquals), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectMethod(t, "uint32 samplingRate() const", asMETHOD(Audio, samplingRate), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "uint32 samples() const", asFUNCTION(AudioSamples), asCALL_CDECL_OBJLAST);
    // The playback calls are declared const, so a script can use them through a const Audio.
    engine->RegisterObjectMethod(t, "void setLoop(bool) const", asMETHOD(Audio, setLoop), asCALL_THISCALL);
    // The default is a script expression, so Duration and its constructor from a double must be
    // visible when a script leaves the argument out.
    engine->RegisterObjectMethod(t, "bool play(const Duration& in = Duration(0.0)) const", asMETHOD(Audio, play), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "void pause(const Duration& in = Duration(0.0)) const", asMETHOD(Audio, pause), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "void stop(const Duration& in = Duration(0.0)) const", asMETHOD(Audio, stop), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "void playOneShot(double volume = 1.0, double pitch = 1.0) const", asMETHOD(Audio, playOneShot), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "void stopAllShots() const", asMETHOD(Audio, stopAllShots), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "bool isPlaying() const", asMETHOD(Audio, isPlaying), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "bool isPaused() const", asMETHOD(Audio, isPaused), asCALL_THISCALL);
    // Positions are signed 64-bit while samples() is uint32, so a script that compares the two
    // mixes signed and unsigned values.
    engine->RegisterObjectMethod(t, "int64 posSample() const", asMETHOD(Audio, posSample), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "double posSec() const", asMETHOD(Audio, posSec), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "int64 streamPosSample() const", asMETHOD(Audio, streamPosSample), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "int64 samplesPlayed() const", asMETHOD(Audio, samplesPlayed), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "double lengthSec() const", asMETHOD(Audio, lengthSec), asCALL_THISCALL);
    // Hands out a reference and not a copy, so the Wave referred to must outlive the native call.
    engine->RegisterObjectMethod(t, "const Wave& getWave() const", asMETHOD(Audio, getWave), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "void setPosSec(double) const", asMETHOD(Audio, setPosSec), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "void setPosSample(int64) const", asMETHOD(Audio, setPosSample), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "void setVolume(double) const", asMETHOD(Audio, setVolume), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "void setVolumeLR(double, double) const", asMETHOD(Audio, setVolumeLR), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "void setVolume_dB(double) const", asMETHOD(Audio, setVolume_dB), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "void setVolumeLR_dB(double, double) const", asMETHOD(Audio, setVolumeLR_dB), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "void setSpeed(double) const", asMETHOD(Audio, setSpeed), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "void setSpeedBySemitone(int32) const", asMETHOD(Audio, setSpeedBySemitone), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "double getSpeed() const", asMETHOD(Audio, getSpeed), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "double getMinSpeed() const", asMETHOD(Audio, getMinSpeed), asCALL_THISCALL);
    engine->RegisterObjectMethod(t, "double getMaxSpeed() const", asMETHOD(Audio, getMaxSpeed), asCALL_THISCALL);
}

} // namespace hvn::detail
