/*
 * Assembles a whole engine from factories in which test doubles replace the devices, while
 * subsystems without a replacement keep their default factory. A script's calls pass through the
 * engine to a double, which turns print, audio and speech requests into strings in three global
 * vectors for the test to compare. Keyboard input goes the other way: each update asks a static
 * function of the test for the held keys. Constructing a ScriptTestEngine resets these globals, so
 * a test sets its keys afterwards and has one such engine at a time. It must check ready() before
 * it uses the script host.
 */
#pragma once
// An initialised engine for scripts that run their own frame loop: the real system subsystem
// with stand-ins that record what the script asks of the renderer, the print overlay, the audio
// engine and speech, a keyboard whose keys the test holds down frame by frame, and real textures
// on a headless device.
#include <angelscript.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "framework/audio/audio_null.hpp"
#include "framework/audio/wave.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_interfaces.hpp"
#include "framework/core/engine/engine_logger.hpp"
#include "framework/graphics/renderer2d_recording.hpp"
#include "framework/script/script.hpp"
#include "tests/framework/core/engine_test_support.hpp"
#include "tests/framework/core/null_subsystems.hpp"
#include "tests/framework/core/stub_window.hpp"
#include "tests/framework/script/script_texture_device.hpp"

namespace hvn::test {

// Everything the stand-ins were asked, in order.
inline std::vector<std::string> g_printed;
// One string per call, the call's name first and then its ID, for example "stop 2".
inline std::vector<std::string> g_audioCalls;
inline std::vector<std::string> g_spoken;

// Stores the target frame rate so that a script which sets it can read the same value back; the
// rest comes from StubGraphics.
class RecordingGraphics final : public StubGraphics {
public:
    void setTargetFrameRateHz(const Optional<double>& rate) override { m_rate = rate; }
    Optional<double> getTargetFrameRateHz() const override { return m_rate; }

private:
    // Kept as an Optional, so no rate set and a rate reset to empty both read back as empty.
    Optional<double> m_rate;
};

class PrintLines final : public IHalvernPrint {
public:
    void init() override {}
    void write(const String& text) override { g_printed.push_back(text.toUTF8()); }
    void draw() override {}
    // Leaves a marker instead of emptying the record, so a test still sees what was printed before
    // the clear and where the clear fell.
    void clear() override { g_printed.push_back("<clear>"); }
    void showUnhandledEditingText(const String&) override {}
};

// The silent back-end, noting the calls a script makes; sounds get IDs from 1 and keep their wave.
class RecordingAudio final : public CAudio_Null {
public:
    bool init() override { return true; }
    // The ID is the number of waves after the push, so the first is 1 and 0 is never given out. A
    // second wave of 480 samples notes "create 2 samples 480" and returns 2. The size is read from
    // the stored wave because the parameter has been moved from by then.
    AudioID create(Wave&& wave) override {
        m_waves.push_back(std::move(wave));
        note("create " + std::to_string(m_waves.size()) + " samples " + std::to_string(m_waves.back().size()));
        return static_cast<AudioID>(m_waves.size());
    }
    // The wave stays in the vector: erasing it would shift the later ones and break the rule that
    // ID n is at index n - 1.
    void release(AudioID id) override { note("release " + std::to_string(id)); }
    uint32 samplingRate(AudioID id) override { return wave(id).samplingRate(); }
    size_t samples(AudioID id) override { return wave(id).size(); }
    bool play(AudioID id, const Duration&) override {
        note("play " + std::to_string(id));
        return true;
    }
    void pause(AudioID id, const Duration&) override { note("pause " + std::to_string(id)); }
    void stop(AudioID id, const Duration&) override { note("stop " + std::to_string(id)); }
    // std::to_string writes a double with six decimals, so volume 0.5 and pitch 1 on sound 1 are
    // expected as "playOneShot 1 0.500000 1.000000".
    void playOneShot(AudioID id, double volume, double pitch) override {
        note("playOneShot " + std::to_string(id) + " " + std::to_string(volume) + " " + std::to_string(pitch));
    }
    const Wave& getWave(AudioID id) override { return wave(id); }

private:
    static void note(std::string call) { g_audioCalls.push_back(std::move(call)); }
    // An ID of 0 or above the number of waves gets the empty wave instead of an index out of
    // range. The reference points into the vector, so a later create may invalidate it.
    const Wave& wave(AudioID id) const { return id >= 1 && id <= m_waves.size() ? m_waves[id - 1] : m_null; }
    std::vector<Wave> m_waves;
    Wave m_null;
};

class RecordingSpeech final : public IHalvernTextToSpeech {
public:
    void init() override {}
    bool hasLanguage(LanguageCode language) override { return language == LanguageCode::Unspecified; }
    void setDefaultLanguage(LanguageCode language) override { m_default = language; }
    LanguageCode getDefaultLanguage() const override { return m_default; }
    bool speak(StringView text, LanguageCode language) override {
        // The default language is written as it is at this moment, so a test can tell whether the
        // script changed it before or after speaking. Both languages appear as their enum numbers.
        g_spoken.push_back(String(text).toUTF8() + " " + std::to_string(static_cast<int32>(language)) + " default " +
                           std::to_string(static_cast<int32>(m_default)));
        return true;
    }
    // Speech counts as over at once, so a script that waits for its end does not hang.
    bool isSpeaking() const override { return false; }
    void pause() override {}
    void resume() override {}
    void setVolume(double) override {}
    double getVolume() const override { return 1.0; }
    void setSpeed(double) override {}
    double getSpeed() const override { return 1.0; }

private:
    LanguageCode m_default = LanguageCode::Unspecified;
};

// The test says which keys are held in each frame (counted from 1 by the keyboard's updates).
class HeldKeys final : public IHalvernKeyboard {
public:
    // Static because the engine's factory creates the keyboard and the test has no pointer to it.
    // While it is empty, no key is held.
    static inline std::function<std::set<uint32>(int32 frame)> Held;
    static inline int32 Frames = 0;

    void init() override {}
    void update() override {
        // The count rises before the call, so the first update asks for frame 1. The old set must
        // be saved before it is replaced, since down and up compare the two: a key held in frames
        // 2 and 3 is down in 2, pressed in 2 and 3, and up in 4.
        ++Frames;
        m_previous = m_current;
        m_current = Held ? Held(Frames) : std::set<uint32>{};
    }
    bool down(uint32 code) const override { return m_current.contains(code) && !m_previous.contains(code); }
    bool pressed(uint32 code) const override { return m_current.contains(code); }
    bool up(uint32 code) const override { return !m_current.contains(code) && m_previous.contains(code); }
    Duration pressedDuration(uint32) const override { return Duration{0.0}; }

private:
    std::set<uint32> m_previous;
    std::set<uint32> m_current;
};

class StillMouse final : public IHalvernMouse {
public:
    void init() override {}
    void update() override {}
    bool down(uint32) const override { return false; }
    bool pressed(uint32) const override { return false; }
    bool up(uint32) const override { return false; }
    Duration pressedDuration(uint32) const override { return Duration{0.0}; }
    const MouseWheel& wheel() const override { return m_wheel; }
    void onScroll(double, double) override {}

private:
    MouseWheel m_wheel;
};


// The engine with the stand-ins, its system initialised and its script host ready.
class ScriptTestEngine {
public:
    // The records are emptied before the system's init, so whatever that init itself asks of the
    // doubles stays in them.
    ScriptTestEngine() : m_engine(factories()) {
        UseHeadlessMessageBoxes();
        g_printed.clear();
        g_audioCalls.clear();
        g_spoken.clear();
        HeldKeys::Held = nullptr;
        HeldKeys::Frames = 0;
        m_engine.getSystem()->init();
        // Textures are set up before the script host. Without a device both steps are skipped and
        // ready() stays false.
        if (m_device.ready()) m_device.initTextures(m_engine);
        m_ready = m_device.ready() && m_engine.getScript()->init();
    }
    // The body runs before the members are destroyed, so the script host shuts down while the
    // other subsystems and the device still exist.
    ~ScriptTestEngine() { m_engine.getScript()->shutdown(); }

    bool ready() const { return m_ready; }
    CScript& host() { return static_cast<CScript&>(*m_engine.getScript()); }
    // The cast is unchecked and relies on factories() installing this renderer; change the two
    // together.
    RecordingRenderer2D& renderer() { return static_cast<RecordingRenderer2D&>(*m_engine.getRenderer2D()); }
    const Mat3x2& cursorLocal() const { return m_engine.getCursor()->getLocalTransform(); }
    const Mat3x2& cursorCamera() const { return m_engine.getCursor()->getCameraTransform(); }

private:
    // Static, because it runs while m_engine is still being constructed. It starts from the
    // defaults, so the system, script and texture factories stay as they are.
    static HalvernEngine::Factories factories() {
        HalvernEngine::Factories f = HalvernEngine::DefaultFactories();
        f.createWindow = []() -> IHalvernWindow* { return new StubWindow; };
        f.createGraphics = []() -> IHalvernGraphics* { return new RecordingGraphics; };
        f.createRenderer2D = []() -> IHalvernRenderer2D* { return new RecordingRenderer2D; };
        f.createPrint = []() -> IHalvernPrint* { return new PrintLines; };
        f.createAudio = []() -> IHalvernAudio* { return new RecordingAudio; };
        f.createTextToSpeech = []() -> IHalvernTextToSpeech* { return new RecordingSpeech; };
        f.createKeyboard = []() -> IHalvernKeyboard* { return new HeldKeys; };
        f.createMouse = []() -> IHalvernMouse* { return new StillMouse; };
        f.createCursor = []() -> IHalvernCursor* { return new NullCursor; };
        f.createGamepad = []() -> IHalvernGamepad* { return new NullGamepad; };
        f.createXInput = []() -> IHalvernXInput* { return new NullXInput; };
        f.createDragDrop = []() -> IHalvernDragDrop* { return new NullDragDrop; };
        f.createLicenseManager = []() -> IHalvernLicenseManager* { return new NullLicenseManager; };
        f.createEffect = []() -> IHalvernEffect* { return new NullEffect; };
        f.createAsset = []() -> IHalvernAsset* { return new NullAsset; };
        f.createNetwork = []() -> IHalvernNetwork* { return new NullNetwork; };
        f.createLogger = []() -> IHalvernLogger* {
            auto* logger = new CLogger;
            logger->setOutputLevel(0);
            return logger;
        };
        return f;
    }

    // Members are destroyed in reverse order of declaration, so this one must stay above m_engine.
    ScriptTextureDevice m_device;  // outlives the engine's textures
    HalvernEngine m_engine;
    bool m_ready = false;
};

} // namespace hvn::test
