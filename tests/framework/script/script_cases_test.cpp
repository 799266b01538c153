// Runs every case of the files in data/cases/*.cases. A file holds cases one after another:
//
//   ## name of the case (the test is named after the file and this line's number)
//   void main() { Out(Vec2(1, 2) * 2); Circle(1, 2, 3).draw(); }
//   -- output                  (or: -- exception, -- compile)
//   (2, 4)
//   draw Circle 1 2 3 1 1 1 1 1 1 1 1
//
// "Out(values...)" adds the values' Format texts (up to ten) as one line, and each line given to
// the print overlay adds "print <text>" ("print clear" when it is cleared); every call the 2D
// renderer received during main() follows as "draw <kind> <arguments>". Sounds play on the
// audio engine's offline output; speech has no voice. The cases of files named texture*.cases
// run with real textures on a headless device and their image codecs, and a textured draw names
// its texture's ID after the kind ("draw TextureRegion #1 ..."). An exception block holds the exact text
// of the script exception; a compile block a text that one of the compiler's messages contains.
#include <angelscript.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "framework/audio/audio_format.hpp"
#include "framework/audio/audio_xaudio2.hpp"
#include "framework/core/api/logger.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_interfaces.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/graphics/renderer2d_recording.hpp"
#include "framework/graphics/texture_d3d11.hpp"
#include "framework/media/image_format.hpp"
#include "framework/platform/text_to_speech.hpp"
#include "framework/script/script.hpp"
#include "framework/script/script_format.hpp"
#include "framework/script/script_module_data.hpp"
#include "sys/xaudio2/xaudio2.hpp"
#include "tests/framework/script/script_texture_device.hpp"
#include "tests/support/test_data_dir.hpp"

namespace hvn {
namespace script_cases_test {

// One case as LoadCases reads it. The line is that of the "## " header and, with the file stem,
// gives the test its name. The kind is the text after "-- " and stays empty when the case has no
// such line, which Run then reports as a failure.
struct ScriptCase {
    std::string file;
    int line = 0;
    std::string name;
    std::string code;
    std::string kind;
    std::vector<std::string> expected;
};

// Case files are ours, but a broken one should fail its test rather than run away.
constexpr std::size_t MaxCaseFileBytes = 1 << 20;

// Blank lines that separate a block from the next header would otherwise count as expected output.
// As a consequence, a case can't expect its output to end in empty lines, while blank lines in the
// middle are kept.
void TrimTrailingBlankLines(std::vector<std::string>& lines) {
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
}

// GoogleTest finds this by argument-dependent lookup and prints the parameter with it, in place of
// a dump of the object's bytes.
void PrintTo(const ScriptCase& c, std::ostream* out) { *out << c.file << ".cases:" << c.line << " " << c.name; }

std::vector<ScriptCase> LoadCases() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(test::DataPath("cases"))) {
        if (entry.path().extension() == ".cases" && entry.file_size() <= MaxCaseFileBytes) files.push_back(entry.path());
    }
    // Directory iteration has no specified order, so sorting keeps the order of the tests stable
    // between runs and machines.
    std::sort(files.begin(), files.end());
    std::vector<ScriptCase> cases;
    for (const auto& path : files) {
        std::ifstream in(path);
        std::string text;
        int number = 0;
        bool inExpected = false;
        while (std::getline(in, text)) {
            ++number;
            // A header is looked for first, so "## " at the start of a line begins a new case even
            // inside script code or an expected block.
            if (text.rfind("## ", 0) == 0) {
                if (!cases.empty()) TrimTrailingBlankLines(cases.back().expected);
                cases.push_back({path.stem().string(), number, text.substr(3), {}, {}, {}});
                inExpected = false;
            } else if (cases.empty() || cases.back().file != path.stem().string()) {
                // Text before a file's first header is skipped. Comparing the stem matters because
                // cases.back() may still be the last case of the previous file, which would
                // otherwise swallow these lines.
                continue;
            } else if (text.rfind("-- ", 0) == 0 && !inExpected) {
                // Only the first "-- " line ends the code; "-- output" gives the kind "output".
                // Later lines that start the same way fail the inExpected test and become expected
                // text.
                cases.back().kind = text.substr(3);
                inExpected = true;
            } else if (inExpected) {
                cases.back().expected.push_back(text);
            } else {
                cases.back().code += text + "\n";
            }
        }
        // The header branch trims the case before it, but the last case of a file has no header
        // after it and is trimmed here.
        if (!cases.empty()) TrimTrailingBlankLines(cases.back().expected);
    }
    return cases;
}

// Indexed by the numeric value of DrawKind, so the order must follow the enum: TextureRegion, for
// example, has to have the value 16 to get its name.
constexpr const char* DrawKindNames[] = {
    "Triangle",   "Rect",       "RectFrame",  "Circle",          "CircleFrame",   "CirclePie",
    "CircleArc",  "Ellipse",    "EllipseFrame", "Quad",          "RoundRect",     "Polygon",
    "PolygonTransformed", "PolygonFrame", "Line", "LineString", "TextureRegion", "TexturedQuad",
    "TexturedCircle", "TexturedMesh", "Sprite",
};

// The texture ID is added by a range check, which relies on the textured kinds lying together in
// the enum from TextureRegion to Sprite. "%g" keeps six significant digits and drops trailing
// zeros, so 1.0f is written as "1" and 0.1f as "0.1" despite float rounding.
std::string DrawLine(const DrawCall& call) {
    const auto kind = static_cast<std::size_t>(call.kind);
    std::string line = "draw ";
    line += kind < std::size(DrawKindNames) ? DrawKindNames[kind] : "?";
    if (call.kind >= DrawKind::TextureRegion && call.kind <= DrawKind::Sprite) line += " #" + std::to_string(call.state.texture);
    for (const float value : call.args) {
        char number[32];
        std::snprintf(number, sizeof(number), " %g", static_cast<double>(value));
        line += number;
    }
    return line;
}

// A compile failure leaves its messages only in the log.
class MessageLog final : public IHalvernLogger {
public:
    void setOutputLevel(int32) override {}
    void write(LogKind, const String& text) override { lines += text.toUTF8() + "\n"; }
    // Repeats aren't suppressed here; each call adds its text like a plain write.
    void writeOnce(LogKind kind, uint32, const String& text) override { write(kind, text); }
    void writeRawHTML(std::string_view) override {}
    std::string lines;
};

// Out and RecordingPrint have no access to the fixture and reach its m_output through this
// pointer. It is set only between the end of the ScriptCases constructor and its destructor, and
// both write through it without a null check.
std::vector<std::string>* g_output = nullptr;

class RecordingPrint final : public IHalvernPrint {
public:
    void init() override {}
    void write(const String& text) override { g_output->push_back("print " + text.toUTF8()); }
    void draw() override {}
    void clear() override { g_output->push_back("print clear"); }
    void showUnhandledEditingText(const String&) override {}
};

constexpr int MaxOutValues = 10;

// Serves every overload that Run registers. Each "?" parameter arrives as an address with its type
// ID, and the formatter is given both arrays with the count, since the slots after it are
// uninitialized.
void Out(AngelScript::asIScriptGeneric* generic) {
    const void* values[MaxOutValues];
    int32 typeIds[MaxOutValues];
    const int count = std::min(generic->GetArgCount(), MaxOutValues);
    for (int i = 0; i < count; ++i) {
        values[i] = generic->GetArgAddress(static_cast<AngelScript::asUINT>(i));
        typeIds[i] = generic->GetArgTypeId(static_cast<AngelScript::asUINT>(i));
    }
    g_output->push_back(detail::FormatScriptValues(values, typeIds, static_cast<std::size_t>(count)).toUTF8());
}

// Builds a fresh engine for each case, with recording or offline parts in place of the real ones.
// Members are destroyed in reverse order of declaration: the output first, then the script host,
// the engine and last the device.
class ScriptCases : public ::testing::TestWithParam<ScriptCase> {
protected:
    ScriptCases() {
        HalvernEngine::Factories factories;
        factories.createRenderer2D = []() -> IHalvernRenderer2D* { return new RecordingRenderer2D; };
        factories.createLogger = []() -> IHalvernLogger* { return new MessageLog; };
        factories.createPrint = []() -> IHalvernPrint* { return new RecordingPrint; };
        factories.createTextToSpeech = []() -> IHalvernTextToSpeech* { return new CTextToSpeech; };
        // Chosen before the engine and its audio are created, so that the audio object starts out
        // with the offline driver.
        sys::xaudio2::SetOutputDriver("offline");
        factories.createAudioFormat = []() -> IHalvernAudioFormat* { return new CAudioFormat; };
        factories.createAudio = []() -> IHalvernAudio* { return new CAudio_X28; };
        const bool textures = GetParam().file.rfind("texture", 0) == 0;
        if (textures) {
            m_device = std::make_unique<test::ScriptTextureDevice>();
            factories.createTexture = []() -> IHalvernTexture* { return new CTexture_D3D11; };
            factories.createImageFormat = []() -> IHalvernImageFormat* { return new CImageFormat; };
        }
        m_engine = std::make_unique<HalvernEngine>(factories);
        // A device that isn't ready is passed over here, because a constructor can't use ASSERT;
        // Run reports the device's error before it does anything else.
        if (textures && m_device->ready()) {
            m_device->initTextures(*m_engine);
            m_engine->getImageFormat()->init();
        }
        m_engine->getAudioFormat()->init();
        m_engine->getAudio()->init();
        m_host = std::make_unique<CScript>();
        g_output = &m_output;
    }
    ~ScriptCases() override { g_output = nullptr; }

    // The casts in log() and renderer() hold because the constructor's factories create exactly
    // these types; a changed factory needs a changed cast.
    MessageLog& log() { return static_cast<MessageLog&>(*m_engine->getLogger()); }
    RecordingRenderer2D& renderer() { return static_cast<RecordingRenderer2D&>(*m_engine->getRenderer2D()); }

    std::unique_ptr<test::ScriptTextureDevice> m_device;  // outlives the engine's textures
    std::unique_ptr<HalvernEngine> m_engine;
    std::unique_ptr<CScript> m_host;
    std::vector<std::string> m_output;
};

TEST_P(ScriptCases, Run) {
    const ScriptCase& c = GetParam();
    SCOPED_TRACE(c.file + ".cases:" + std::to_string(c.line) + " " + c.name);
    if (m_device) {
        ASSERT_TRUE(m_device->ready()) << m_device->error();
    }
    ASSERT_TRUE(m_host->init());
    std::string declaration = "void Out(const ?&in";
    // Registers one overload per argument count: "void Out(const ?&in)" in the first round, the
    // same with two parameters in the second, up to ten. This needs the script engine that init()
    // sets up, and has to come before the case's code is compiled.
    for (int count = 1; count <= MaxOutValues; ++count) {
        m_host->getEngine()->RegisterGlobalFunction((declaration + ")").c_str(), asFUNCTION(Out), AngelScript::asCALL_GENERIC);
        declaration += ", const ?&in";
    }

    const ScriptID id = m_host->createFromCode(String(Unicode::FromUTF8(c.code)), 0);
    const std::string messages = log().lines;
    // A compile case ends here without running anything. Its text may be any part of the collected
    // log, so it needn't repeat the whole message.
    if (c.kind == "compile") {
        ASSERT_EQ(c.expected.size(), 1u) << "a compile block holds one text";
        EXPECT_FALSE(m_host->compiled(id));
        EXPECT_NE(messages.find(c.expected[0]), std::string::npos) << messages;
        return;
    }
    ASSERT_TRUE(m_host->compiled(id)) << messages;
    AngelScript::asIScriptFunction* main = m_host->getFunction(id, U"void main()");
    ASSERT_NE(main, nullptr);
    AngelScript::asIScriptContext* context = m_host->getModule(id)->context;
    ASSERT_GE(context->Prepare(main), 0);
    // Drops draw calls recorded before main() runs. m_output isn't cleared, so lines added to it
    // earlier would still count.
    renderer().clearRecords();
    const int state = context->Execute();
    // Only the exception text is compared; lines and draw calls made before the exception are
    // ignored.
    if (c.kind == "exception") {
        ASSERT_EQ(state, AngelScript::asEXECUTION_EXCEPTION);
        ASSERT_EQ(c.expected.size(), 1u) << "an exception block holds one text";
        EXPECT_EQ(context->GetExceptionString(), c.expected[0]);
        return;
    }
    // Also catches a missing or misspelled kind, though only after the script has run.
    ASSERT_EQ(c.kind, "output");
    ASSERT_EQ(state, AngelScript::asEXECUTION_FINISHED)
        << (state == AngelScript::asEXECUTION_EXCEPTION ? context->GetExceptionString() : "");
    // Draw lines are appended after the run, so they follow all Out and print lines whatever the
    // order of the calls in the script.
    for (const DrawCall& call : renderer().pending()) m_output.push_back(DrawLine(call));
    EXPECT_EQ(m_output, c.expected);
}

std::string CaseName(const ::testing::TestParamInfo<ScriptCase>& info) {
    std::string name = info.param.file + "_" + std::to_string(info.param.line);
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
}

// The case files are read while tests are being registered, before the first one runs.
INSTANTIATE_TEST_SUITE_P(Files, ScriptCases, ::testing::ValuesIn(LoadCases()), CaseName);

} // namespace script_cases_test
} // namespace hvn
