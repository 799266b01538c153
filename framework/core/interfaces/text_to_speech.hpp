#pragma once
// Text-to-speech: engine holder slot 21.
#include "framework/core/base/types.hpp"
#include "framework/core/text/string_view.hpp"

namespace hvn {

// A Windows language identifier (LCID); 0 means the default language (or the default voice).
enum class LanguageCode : int32 {
    Unspecified = 0,
    ArabicSA = 0x401,
    ChineseCN = 0x804,
    ChineseHK = 0xC04,
    ChineseTW = 0x404,
    EnglishAU = 0xC09,
    EnglishGB = 0x809,
    EnglishUS = 0x409,
    FrenchFR = 0x40C,
    GermanDE = 0x407,
    HindiIN = 0x439,
    ItalianIT = 0x410,
    Japanese = 0x411,
    Korean = 0x412,
    PortugueseBR = 0x416,
    RussianRU = 0x419,
    SpanishES = 0x40A,
};

class IHalvernTextToSpeech {
public:
    virtual ~IHalvernTextToSpeech() = default;
    // Called by CSystem::init; never fails: without a voice every operation answers "not
    // available".
    virtual void init() = 0;
    virtual bool hasLanguage(LanguageCode language) = 0;
    virtual void setDefaultLanguage(LanguageCode language) = 0;
    virtual LanguageCode getDefaultLanguage() const = 0;
    // Starts speaking the text as written (never markup), cutting off any speech in progress.
    virtual bool speak(StringView text, LanguageCode language) = 0;
    virtual bool isSpeaking() const = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Clamped to [0, 1].
    virtual void setVolume(double volume) = 0;
    virtual double getVolume() const = 0;
    // Clamped to [0, 2]; 1 is the voice's normal speed.
    virtual void setSpeed(double speed) = 0;
    virtual double getSpeed() const = 0;
    // Per frame, from System::Update: starts speech whose synthesis has finished.
    virtual void update() {}
};

} // namespace hvn
