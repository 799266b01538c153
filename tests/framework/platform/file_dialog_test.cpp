// The file dialogs: filter presets and their pattern texts; without a display no dialog (and no
// toolkit) at all; on a virtual X display (xvfb-run with SDL_VIDEODRIVER=x11) a dialog that another
// X client types into, beside a main window that keeps working.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "framework/core/api/dialog.hpp"
#include "framework/core/api/system.hpp"
#include "framework/core/api/window.hpp"
#include "framework/core/text/unicode.hpp"
#include "sys/dialog/file_dialog.hpp"
#include "tests/framework/platform/dialog_driver.hpp"
#include "tests/framework/platform/run_command.hpp"
#include "tests/framework/platform/window_fixture.hpp"

namespace hvn {
namespace file_dialog_test {

using test::RunCommand;

// A dialog's answer as text: the path, or "none".
std::string Answer(const Optional<FilePath>& path) { return path ? Unicode::ToUTF8(*path) : "none"; }

// Each preset is checked twice: its name, and the text FilterPatternText builds from its
// extensions. The last two rows are the edge cases: a filter with no extensions gives "*.*", and
// an empty extension keeps its slot but gets no "*.", so {a, "", b} becomes "*.a;;*.b".
TEST(FileFilterTest, PresetsAndListsGiveTheirPatternTexts) {
    const struct {
        FileFilter filter;
        const char32_t* name;
        const char32_t* patterns;
    } presets[] = {
        {FileFilter::AllAudioFiles(), U"All Audio Files", U"*.wav;*.mp3;*.m4a;*.ogg"},
        {FileFilter::AllPictureFiles(), U"All Picture Files", U"*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.tga;*.webp;*.ppm"},
        {FileFilter::AAC(), U"AAC", U"*.m4a"},
        {FileFilter::BMP(), U"BMP", U"*.bmp"},
        {FileFilter::GIF(), U"GIF", U"*.gif"},
        {FileFilter::JPEG(), U"JPEG", U"*.jpg;*.jpeg"},
        {FileFilter::MP3(), U"MP3", U"*.mp3"},
        {FileFilter::PNG(), U"PNG", U"*.png"},
        {FileFilter::PPM(), U"PPM", U"*.ppm"},
        {FileFilter::TGA(), U"TGA", U"*.tga"},
        {FileFilter::WAVE(), U"WAVE", U"*.wav"},
        {FileFilter::WebP(), U"WebP", U"*.webp"},
        {FileFilter{U"Any", {}}, U"Any", U"*.*"},
        {FileFilter{U"Gaps", {U"a", U"", U"b"}}, U"Gaps", U"*.a;;*.b"},
    };
    for (const auto& p : presets) {
        EXPECT_EQ(p.filter.name, String(p.name));
        EXPECT_EQ(detail::FilterPatternText(p.filter), String(p.patterns)) << Unicode::ToUTF8(p.name);
    }

    // Every name is followed by a comma, the last one too, so a single comparison checks the
    // order, the count and the names of a whole list.
    const auto names = [](const Array<FileFilter>& filters) {
        String joined;
        for (const FileFilter& filter : filters) joined += filter.name + U",";
        return joined;
    };
    EXPECT_EQ(names(detail::AudioOpenFilters()), U"All Audio Files,WAVE,MP3,AAC,");
    EXPECT_EQ(names(detail::ImageOpenFilters()), U"All Picture Files,PNG,JPEG,BMP,GIF,TGA,PPM,");
    // The save list has no combined entry in front, and WebP stands in it by name; when opening,
    // "*.webp" is matched through All Picture Files.
    EXPECT_EQ(names(detail::ImageSaveFilters()), U"PNG,JPEG,BMP,GIF,TGA,WebP,PPM,");
}

TEST(FileDialogTest, WithoutADisplayThereIsNoDialog) {
    // Run on a display too, with the display hidden for the while.
    std::vector<std::pair<const char*, std::string>> hidden;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        // The value is copied into a string before unsetenv, which may invalidate the pointer
        // getenv returned. A variable that was not set is not recorded, so it stays unset
        // afterwards.
        if (const char* value = std::getenv(name)) hidden.emplace_back(name, value);
        ::unsetenv(name);
    }
    // An earlier test in the same process may have started the toolkit already, so the check below
    // is for no change, not for false.
    const bool started = sys::dialog::IsToolkitStarted();
    // These checks are EXPECT, not ASSERT: a failure must still reach the loop that puts the
    // display variables back for later tests.
    EXPECT_FALSE(Dialog::OpenFile({FileFilter::PNG()}, U"/", U"Open"));
    EXPECT_FALSE(Dialog::SaveFile());
    EXPECT_EQ(sys::dialog::IsToolkitStarted(), started) << "nothing to show: the toolkit is not started for it";
    for (const auto& [name, value] : hidden) ::setenv(name, value.c_str(), 1);
}

class FileDialogX11Test : public test::WindowTest {
protected:
    void SetUp() override {
        // The skip returns before m_title and m_folder are set, but GoogleTest still runs TearDown
        // after it.
        if (!test::OnX11()) GTEST_SKIP() << "needs an X display (run under xvfb-run with SDL_VIDEODRIVER=x11)";
        WindowTest::SetUp();
        // A title of its own per test, so that no window of an earlier test's dialog is taken.
        m_title = "hvn-dialog-test-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_folder = std::filesystem::temp_directory_path() / m_title;
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override {
        WindowTest::TearDown();
        std::error_code ignored;
        // After a skip m_folder is empty; the error_code overload reports a failure there instead
        // of throwing out of TearDown.
        std::filesystem::remove_all(m_folder, ignored);
    }

    // The dialog is looked for under m_title, so show must open it with exactly that title.
    template <class Show>
    Optional<FilePath> drive(Show show, const std::string& text, const std::string& key) {
        return test::DriveDialog(m_title, show, text, key, [this] { pump(); });
    }

    std::string m_title;
    std::filesystem::path m_folder;
};

TEST_F(FileDialogX11Test, TypedPathIsOpenedAndEscapeCancels) {
    const std::filesystem::path file = m_folder / "picture.png";
    // The stream is a temporary: it is closed at the end of this statement, so the file is
    // complete before the dialog opens.
    std::ofstream(file) << "x";
    const String title = Unicode::FromUTF8(m_title);
    const auto open = [&] { return Dialog::OpenFile({FileFilter::AllPictureFiles()}, Unicode::FromUTF8(m_folder.string()), title); };

    EXPECT_EQ(Answer(drive(open, file.string(), "Return")), file.string());
    EXPECT_EQ(Answer(drive(open, "", "Escape")), "none");
    EXPECT_TRUE(sys::dialog::IsToolkitStarted());
}

TEST_F(FileDialogX11Test, SavePathOfAnyLengthComesBackWhole) {
    // Deeper and longer than the 260 units the system's own path buffers hold.
    std::filesystem::path folder = m_folder;
    // Three folders of 60 characters, each with its separator, add 183; the file name below adds 1
    // + 120 + 4 = 125. That makes 308 before m_folder is counted, while no single name passes 124
    // characters.
    for (int i = 0; i < 3; ++i) folder /= std::string(60, static_cast<char>('a' + i));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / (std::string(120, 'n') + ".png");
    ASSERT_GT(file.string().size(), 300u);
    // The start folder does not exist and the file is never created: neither may keep the typed
    // path from coming back.
    const auto save = [&] { return Dialog::SaveFile({FileFilter::PNG()}, U"/no/such/folder/", Unicode::FromUTF8(m_title)); };

    EXPECT_EQ(Answer(drive(save, file.string(), "Return")), file.string());
}

TEST_F(FileDialogX11Test, MainWindowKeepsWorkingAfterADialog) {
    const auto open = [&] { return Dialog::OpenFile({}, {}, Unicode::FromUTF8(m_title)); };
    EXPECT_EQ(Answer(drive(open, "", "Escape")), "none");

    // The main window still takes keys typed by another X client.
    const std::string windowTitle = m_title + "-main";
    Window::SetTitle(Unicode::FromUTF8(windowTitle));
    window().show(true);
    pump();
    // An empty id means that no window with this title showed within 20 seconds.
    const std::string id = test::AwaitVisibleWindow(windowTitle, std::chrono::seconds(20), [] {});
    ASSERT_FALSE(id.empty());
    // A successful xdotool key prints nothing, so the echo supplies the output that tells success
    // from failure.
    ASSERT_FALSE(RunCommand("xdotool key --window " + id + " Escape && echo ok").empty());
    uint32 seen = 0;
    // The key arrives asynchronously: up to 500 passes with 10 ms sleeps, about five seconds,
    // ending as soon as Escape's bit is seen.
    for (int i = 0; i < 500 && !(seen & UserAction::EscapeKeyDown); ++i) {
        pump();
        seen |= system().take();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(seen & UserAction::EscapeKeyDown);
}

} // namespace file_dialog_test
} // namespace hvn
