// Pictures of the Steam client: ruk::LoadSteamImage against the Steam double on a headless
// device, and the options window's Achievement and LeaderBoard pages drawing them into their
// Icon cells after the grids paint.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "QD/qd_project.hpp"
#include "framework/graphics/graphics2d.hpp"
#include "ruk/button.hpp"
#include "ruk/combobox.hpp"
#include "ruk/grid.hpp"
#include "ruk/image.hpp"
#include "ruk/page.hpp"
#include "shell/zt_options_window.hpp"
#include "shell/zt_steam.hpp"
#include "tests/framework/graphics/texture_engine.hpp"
#include "tests/ruk/picture.hpp"
#include "tests/ruk/toolkit_fixture.hpp"

namespace {

using hvn::sys::d3d11::test::Rgba;

// The library is looked up beside the running test binary, through the /proc/self/exe link, so the
// tests do not depend on the working directory they are started from.
std::string SteamDoubleLibrary() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "libsteam_double.so").string();
}

// Fixture that joins a headless device with the Steam double. It opens the double itself and
// passes the same path to STEAM::Start, so the wrapper and the test work on one loaded copy: what
// a test sets here is what the wrapper reads, and the wrapper's calls show up in Calls().
class SteamPictures : public hvn::test::TextureEngine {
protected:
    void SetUp() override {
        TextureEngine::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // checked before going on without a device.
        if (HasFatalFailure()) return;
        m_double = dlopen(SteamDoubleLibrary().c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_double, nullptr) << dlerror();
        // The double keeps its settings and call record in the library, so they are reset before a
        // test sets its own.
        reinterpret_cast<void (*)()>(dlsym(m_double, "SteamDouble_Reset"))();
        m_set = reinterpret_cast<void (*)(const char*, long long)>(dlsym(m_double, "SteamDouble_Set"));
        m_calls = reinterpret_cast<const char* (*)()>(dlsym(m_double, "SteamDouble_Calls"));
        m_setImage = reinterpret_cast<void (*)(int, std::uint32_t, std::uint32_t, const std::uint8_t*)>(
            dlsym(m_double, "SteamDouble_SetImage"));
        m_setIcon = reinterpret_cast<void (*)(const char*, int)>(dlsym(m_double, "SteamDouble_SetIcon"));
        m_setAvatar = reinterpret_cast<void (*)(std::uint64_t, int)>(dlsym(m_double, "SteamDouble_SetAvatar"));
        project.STEAM = true;
        project.APPID = 480;
    }
    void TearDown() override {
        desktop.reset(); // the window and its textures go before the device
        // The wrapper is shut down while the library is still open here. GoogleTest runs TearDown
        // after a failed SetUp too, so m_double can be null at the next line.
        STEAM::Shutdown();
        if (m_double != nullptr) dlclose(m_double);
        TextureEngine::TearDown();
    }

    // Achievements, leaderboards and the double's answers have to be set up before this call,
    // because the lists are loaded from the project here. The eight updates give the client's
    // answers time to arrive, including the leaderboard finds that run one after another.
    void StartSteam() {
        ASSERT_TRUE(STEAM::Start(STEAM::kModeGame, 480, project, SteamDoubleLibrary()));
        STEAM::LoadAchievements(project);
        STEAM::LoadLeaderboards(project);
        for (int frame = 0; frame < 8; ++frame) STEAM::Update();
    }
    // An image of the client: its pixels row by row, or none (known size, not loaded yet).
    void SetImage(int handle, std::uint32_t width, std::uint32_t height, const std::vector<Rgba>* pixels) {
        // The vector's elements lie back to back, so the first pixel's address serves for the
        // whole image; it must hold width x height pixels and not be empty.
        m_setImage(handle, width, height, pixels ? pixels->front().data() : nullptr);
    }
    // Reads the texture's content back from the device, so a test compares what was really
    // uploaded and not just the size noted in the record.
    std::vector<Rgba> Pixels(const hvn::Texture& texture) {
        return hvn::sys::d3d11::test::ReadBack(device(), textures().getObject(texture.id())->getTexture());
    }
    std::string Calls() const { return m_calls(); }

    // The desktop member keeps the window alive, so the returned pointer is good until TearDown
    // resets it or OpenWindow is called again.
    ruk::UCONFIG* OpenWindow() {
        desktop = ruk::test::PictureDesktop(input, 800, 600);
        ruk::UCONFIG* window = ruk::ZT_CreateOptionsWindow(desktop.get(), nullptr, project, settings);
        desktop->AddForm(window);
        return window;
    }
    // Hands the window a click without going through the mouse: a temporary button without a
    // parent carries the id, and the handler is called directly.
    static void Press(ruk::UCONFIG* window, hvn::int32 id) {
        ruk::BUTTON button(nullptr, nullptr);
        button.Id = id;
        window->OnButtonEvent(&button);
    }

    // The rectangles drawn with the texture, through the local transform they were drawn under.
    std::vector<hvn::RectF> DrawnWith(const hvn::Texture& texture) {
        // Results come in drawing order. The local transform is applied as scale and shift alone,
        // so this holds for unrotated pictures: corners 0, 0, 2, 2 under a scale of 16 and a shift
        // of (1, 35) give left 1, top 35, width 32, height 32.
        std::vector<hvn::RectF> out;
        for (const hvn::DrawCall& call : renderer().pending()) {
            if (call.kind != hvn::DrawKind::TextureRegion || call.state.texture != texture.id()) continue;
            const hvn::Mat3x2& m = call.state.localTransform;
            const float* a = call.args.data(); // left, top, right, bottom
            out.push_back(hvn::RectF(a[0] * m._11 + m._31, a[1] * m._22 + m._32, (a[2] - a[0]) * m._11,
                                     (a[3] - a[1]) * m._22));
        }
        return out;
    }
    // A size x size square centred at (x, y).
    static hvn::RectF Square(double x, double y, double size) {
        // RectF takes left, top, width and height: Square(17, 51, 32) is the rectangle at (1, 35),
        // 32 wide and high.
        return hvn::RectF(x - size / 2, y - size / 2, size, size);
    }

    void Set(const char* key, long long value) { m_set(key, value); }
    void SetIcon(const char* achievement, int handle) { m_setIcon(achievement, handle); }
    void SetAvatar(std::uint64_t user, int handle) { m_setAvatar(user, handle); }

    // These three are declared before the desktop, which is built on them, so they are destroyed
    // after it.
    QD_PROJECT project;
    ZT_PLAYER_SETTINGS settings;
    ruk::test::FakeInput input;
    std::unique_ptr<ruk::DESKTOP> desktop;

private:
    // The function pointers below lead into this library and are valid while the handle is open.
    void* m_double = nullptr;
    void (*m_set)(const char*, long long) = nullptr;
    const char* (*m_calls)() = nullptr;
    void (*m_setImage)(int, std::uint32_t, std::uint32_t, const std::uint8_t*) = nullptr;
    void (*m_setIcon)(const char*, int) = nullptr;
    void (*m_setAvatar)(std::uint64_t, int) = nullptr;
};

// Four different pixels, so swapped rows, columns or colour channels would show. The half and
// fully transparent ones keep their colours in the comparison, so multiplying by alpha on the way
// would show too.
const std::vector<Rgba> kTwoByTwo{{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 128}, {10, 20, 30, 0}};
// A second size, so that the icon test needs two scales to reach 32 pixels: 16 for the 2 x 2 image
// and 8 for this one.
const std::vector<Rgba> kFourByFour(16, Rgba{200, 100, 50, 255});

TEST_F(SteamPictures, AReadyImageBecomesATextureOfItsPixels) {
    SetImage(21, 2, 2, &kTwoByTwo);
    ruk::STEAM_IMAGE record;
    ruk::LoadSteamImage(record, 21);
    EXPECT_FALSE(record.Texture) << "no client runs yet";

    StartSteam();
    ruk::LoadSteamImage(record, 21);
    ASSERT_TRUE(record.Texture);
    EXPECT_EQ(record.Width, 2u);
    EXPECT_EQ(record.Height, 2u);
    EXPECT_EQ(record.Texture->size(), hvn::Point(2, 2));
    EXPECT_EQ(Pixels(*record.Texture), kTwoByTwo);
    // The second number is the buffer size in bytes: 2 x 2 pixels of 4 bytes make 16.
    EXPECT_NE(Calls().find("GetImageRGBA 21 16"), std::string::npos) << Calls();

    ruk::LoadSteamImage(record, 0);
    EXPECT_FALSE(record.Texture) << "handle 0 only clears the record";
}

TEST_F(SteamPictures, AnImageThatIsNotReadyLeavesNoTexture) {
    StartSteam();
    SetImage(21, 2, 2, &kTwoByTwo);
    SetImage(31, 0, 0, nullptr);
    SetImage(32, 2, 2, nullptr);      // the read fails
    SetImage(33, 9000, 2, nullptr);   // wider than any image: nothing is read
    // Handle 41 was never given to the double. Before each bad handle the record is filled from
    // image 21, so the test also proves that a failed load drops the earlier texture instead of
    // leaving it on show.
    for (const int handle : {31, 32, 33, 41}) {
        ruk::STEAM_IMAGE record;
        ruk::LoadSteamImage(record, 21);
        ASSERT_TRUE(record.Texture);
        ruk::LoadSteamImage(record, handle);
        EXPECT_FALSE(record.Texture) << handle;
    }
    // The size is checked before the pixels are asked for: 31 has no size and 33 is too wide, so
    // neither is read, while 32 passes that check and fails in the read itself.
    EXPECT_EQ(Calls().find("GetImageRGBA 31"), std::string::npos);
    EXPECT_NE(Calls().find("GetImageRGBA 32"), std::string::npos);
    EXPECT_EQ(Calls().find("GetImageRGBA 33"), std::string::npos);
}

TEST_F(SteamPictures, AchievementIconsFillTheirIconCellsAt32Pixels) {
    project.achievements = {{"S0", "A0"}, {"S1", "A1"}, {"S2", "A2"}};
    SetIcon("A0", 11);
    SetIcon("A1", 0); // no icon
    SetIcon("A2", 12);
    SetImage(11, 2, 2, &kTwoByTwo);
    SetImage(12, 4, 4, &kFourByFour);
    StartSteam();
    ruk::UCONFIG* window = OpenWindow();
    window->Pages->SetPageIndex(2);
    Press(window, ruk::UCONFIG::AchievementShowId);
    // The achievement without an icon keeps an empty record, so the index in this list stays the
    // index of the achievement and its row.
    ASSERT_EQ(window->AchievementIcons.size(), 3u);
    EXPECT_FALSE(window->AchievementIcons[1]->Texture);
    ASSERT_TRUE(window->AchievementIcons[0]->Texture);
    ASSERT_TRUE(window->AchievementIcons[2]->Texture);

    ruk::GRID* grid = window->AchievementGrid;
    const hvn::Point origin = grid->AbsoluteOrigin();
    const double x = origin.x + grid->ClientRect.x, y = origin.y + grid->ClientRect.y;
    // Drops what was drawn before, so the counts below cover the paint event alone.
    renderer().clearRecords();
    // Firing the event runs the handlers attached to it without painting the grid's own cells,
    // which is why two draws are the whole expected record.
    grid->PaintEvent.Fire(grid);
    // Rows of 34 pixels under a header of 34: row r's icon is centred 17 above its bottom.
    EXPECT_EQ(DrawnWith(*window->AchievementIcons[0]->Texture),
              (std::vector<hvn::RectF>{Square(x + 17, y + 34 * 2 - 17, 32)}));
    // Achievement 2 is in grid row 3, below the header: its centre is 34 * 4 - 17 = 119 below the
    // client top, so the icon spans 103 to 135.
    EXPECT_EQ(DrawnWith(*window->AchievementIcons[2]->Texture),
              (std::vector<hvn::RectF>{Square(x + 17, y + 34 * 4 - 17, 32)}));
    EXPECT_EQ(renderer().pending().size(), 2u) << "the row without an icon draws nothing";
    // The scaling used for the icons must not leak into what is drawn next.
    EXPECT_EQ(hvn::Graphics2D::GetLocalTransform(), hvn::Mat3x2::Identity());

    // Scrolled down one row, the first icon is left out and the others move up a row.
    grid->TopRow = 2;
    renderer().clearRecords();
    grid->PaintEvent.Fire(grid);
    EXPECT_TRUE(DrawnWith(*window->AchievementIcons[0]->Texture).empty());
    // Achievement 2 now shows in the second row below the header, centred at 34 * 3 - 17 = 85,
    // which is 34 higher than before.
    EXPECT_EQ(DrawnWith(*window->AchievementIcons[2]->Texture),
              (std::vector<hvn::RectF>{Square(x + 17, y + 34 * 3 - 17, 32)}));
}

TEST_F(SteamPictures, LeaderboardAvatarsFillTheIconColumnAtTheirOwnSize) {
    project.leaderboards = {{"HIGH", "", false}};
    Set("entrycount", 3);
    Set("entries", 3);
    // The double numbers its users from 9000 in row order, so these are the first and the third
    // row.
    SetAvatar(9000, 51);
    SetAvatar(9002, 52); // the second user has no avatar
    SetImage(51, 2, 2, &kTwoByTwo);
    SetImage(52, 4, 4, &kFourByFour);
    StartSteam();
    ruk::UCONFIG* window = OpenWindow();
    window->Pages->SetPageIndex(3);
    // The board has to be chosen before the button is pressed, since the page is loaded for the
    // chosen one.
    window->BoardChooser->SetItemIndex(0);
    Press(window, ruk::UCONFIG::LeaderboardShowId);
    ASSERT_EQ(window->LeaderboardAvatars.size(), 3u);
    EXPECT_FALSE(window->LeaderboardAvatars[1]->Texture);
    ASSERT_TRUE(window->LeaderboardAvatars[0]->Texture);
    ASSERT_TRUE(window->LeaderboardAvatars[2]->Texture);
    EXPECT_EQ(Pixels(*window->LeaderboardAvatars[0]->Texture), kTwoByTwo);

    ruk::GRID* grid = window->LeaderboardGrid;
    const hvn::Point origin = grid->AbsoluteOrigin();
    const double x = origin.x + grid->ClientRect.x, y = origin.y + grid->ClientRect.y;
    renderer().clearRecords();
    grid->PaintEvent.Fire(grid);
    EXPECT_EQ(DrawnWith(*window->LeaderboardAvatars[0]->Texture), (std::vector<hvn::RectF>{Square(x + 49, y + 49, 2)}));
    // Rows are 33 apart here, so the third avatar is centred at 49 + 66 = 115. Unlike the
    // achievement icons it is not scaled: 4 x 4 pixels around that point, from 113 to 117.
    EXPECT_EQ(DrawnWith(*window->LeaderboardAvatars[2]->Texture),
              (std::vector<hvn::RectF>{Square(x + 49, y + 49 + 33 * 2, 4)}));
    EXPECT_EQ(renderer().pending().size(), 2u);

    // A page with no board chosen drops the avatars.
    window->BoardChooser->ItemIndex = -1;
    // Pressing the button again with no choice empties the list, and the paint event after it must
    // cope with having no avatars at all.
    Press(window, ruk::UCONFIG::LeaderboardShowId);
    EXPECT_TRUE(window->LeaderboardAvatars.empty());
    renderer().clearRecords();
    grid->PaintEvent.Fire(grid);
    EXPECT_TRUE(renderer().pending().empty());
}

} // namespace
