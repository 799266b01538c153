// Small crafted games whose numbers ask for more than the player gives: the screen size, the
// tiles a frame visits, the capture images, and patterns and frame counts at the int32 limit.
// Each row builds its input in code and checks what the game does at the limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include <unistd.h>

#include "../asset_test_support.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_scroll.hpp"
#include "QD/qd_stage.hpp"
#include "QD/qd_texture.hpp"
#include "QD/runtime/zt_anim.hpp"
#include "QD/runtime/zt_capture_images.hpp"
#include "QD/runtime/zt_bg.hpp"
#include "QD/runtime/zt_sprite_param.hpp"
#include "tests/QD/runtime/script_fixture.hpp"
#include "tests/support/ledger_room.hpp"

namespace zt_data_limits_test {

// Counts the triangles handed to it without keeping them.
class CountingDevice : public ZT_DEVICE {
public:
    // Line primitives add nothing. The vertices are ignored, so a frame of millions of tiles costs
    // no memory here.
    void DrawPrimitives(std::int32_t kind, std::int32_t count, const ZT_VERTEX*) override {
        triangles += kind == ZT_PRIM_LINES ? 0 : count;
    }
    void DrawSegments(std::int32_t, const ZT_VERTEX*) override {}
    std::int64_t triangles = 0;
};

// Runs the body with "capture/" of a fresh folder as the working directory's captures.
class CaptureFolder {
public:
    // The old directory is saved before the change. The process id keeps test programs running
    // side by side apart, but two of these objects alive in one process would share a folder.
    CaptureFolder() : m_old(std::filesystem::current_path()) {
        m_dir = std::filesystem::temp_directory_path() / ("zt_data_limits_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir / "capture");
        std::filesystem::current_path(m_dir);
    }
    ~CaptureFolder() {
        // Leaves the folder before deleting it, as it is the working directory. The error code
        // overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::current_path(m_old);
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    // Writes "capture/capNNN.png" as a w x h picture, dated `age` seconds from now.
    void Write(std::int32_t number, std::int32_t w, std::int32_t h, std::int32_t age) const {
        char name[32];
        std::snprintf(name, sizeof name, "capture/cap%03d.png", number);
        const qd_test::Bytes png = qd_test::Encoded(qd_test::KeyedPicture(w, h), hvn::ImageFormat::PNG);
        // The stream is a temporary that closes at the end of this statement. The date has to be
        // set after that, or the write would replace it.
        std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        std::filesystem::last_write_time(name, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(age));
    }

private:
    std::filesystem::path m_old, m_dir;
};

class DataLimits : public HostedScriptTest {
protected:
    hvn::test::TestEngine engine;
};

TEST_F(DataLimits, EachCraftedInputStaysWithinItsLimit) {
    const struct {
        const char* name;
        std::function<void()> check;
    } rows[] = {
        {"SCREENW x SCREENH from the project data",
         [&] {
             const struct {
                 // 1280 x 4096 passes unchanged although it is taller than 2304: its 5,242,880
                 // pixels are fewer than the 9,437,184 of 4096 x 2304. Zero and negative sides
                 // become 1.
                 std::int32_t w, h, expectW, expectH;
             } sizes[] = {{0x7FFFFFFF, 0x7FFFFFFF, 4096, 2304}, {8192, 8192, 4096, 2304}, {640, 480, 640, 480},
                          {1280, 4096, 1280, 4096}, {-5, 0, 1, 1}};
             for (const auto& s : sizes) {
                 QD_NODE root;
                 root.WriteInt("SCREENW", s.w);
                 root.WriteInt("SCREENH", s.h);
                 QD_PROJECT loaded;
                 loaded.runtimeMode = true;
                 loaded.Load(root);
                 EXPECT_EQ(loaded.SCREENW, s.expectW) << s.w << " x " << s.h;
                 EXPECT_EQ(loaded.SCREENH, s.expectH) << s.w << " x " << s.h;
             }
         }},
        {"CTRL Display at 8192 x 8192",
         [&] {
             ZT_OBJECT* o = Runner();
             ASSERT_NE(o, nullptr);
             // The command changes the size of the project in use, so the limit has to hold here
             // as well as at loading.
             Enter(o, Cell(QD_LOGIC_CTRL, 21, {1, Pack(8192, 8192)}));
             EXPECT_EQ(project.SCREENW, 4096);
             EXPECT_EQ(project.SCREENH, 2304);
             EXPECT_LE(std::int64_t{project.SCREENW} * project.SCREENH, QD_MAX_SCREEN_PIXELS);
             Enter(o, Cell(QD_LOGIC_CTRL, 21, {1, Pack(800, 600)}));
             EXPECT_EQ(project.SCREENW, 800) << "an ordinary size is taken as given";
             EXPECT_EQ(project.SCREENH, 600);
             game->FreeObject(o);
         }},
        {"64 layers of 2 x 2 pixel tiles on a 640 x 480 screen",
         [&] {
             // Every tile present (the layer wraps), so each visited tile is drawn.
             QD_SCROLL map;
             // The whole map is 8 * 2 = 16 pixels on a side, so it must repeat many times to cover
             // the screen.
             map.SIZEX = map.SIZEY = map.ALLSIZEX = map.ALLSIZEY = 8;
             map.TIPSIZEX = map.TIPSIZEY = 2;
             map.tips.assign(64, QD_SCROLL_TIP{1});
             map.Bank(0).IMAGENAME = "bank.png";
             map.Bank(0).Embed(qd_test::Encoded(qd_test::KeyedPicture(32, 32), hvn::ImageFormat::PNG));
             map.Bank(0).Acquire();
             map.Bank(0).Finish();
             QD_STAGE stage;
             std::vector<std::unique_ptr<ZT_BG>> bgs;
             for (std::int32_t n = 0; n < 64; ++n) {
                 auto layer = std::make_unique<QD_STAGE_PRIO>();
                 layer->KIND = 0;
                 layer->WRAPAROUND = true;
                 bgs.push_back(std::make_unique<ZT_BG>(game.get(), &map, layer.get()));
                 layer->background = bgs.back().get();
                 // The draw list and the background keep plain pointers to the layer. They stay
                 // valid when the unique_ptr moves into the stage, because the layer itself does
                 // not move.
                 game->draw.layerDraws.push_back(layer.get());
                 stage.layers.push_back(std::move(layer));
             }
             game->stage.current = &stage;
             CountingDevice device;
             const std::int64_t perLayer = ZT_BG::VisibleTiles(device, &map);
             // Two tiles beyond the screen's own count on each axis: 242 * 322 = 77,924 for a
             // layer, so 64 layers ask for 4,987,136.
             EXPECT_EQ(perLayer, (480 / 2 + 2) * (640 / 2 + 2));
             game->DrawPlayArea(device);
             // Each tile is drawn as two triangles.
             const std::int64_t tiles = device.triangles / 2;
             EXPECT_LE(tiles, ZT_MAX_TILES_PER_FRAME);
             // The integer division comes first and rounds down to whole layers. A layer that
             // would pass the limit is left out entirely, not cut part way.
             EXPECT_EQ(tiles, ZT_MAX_TILES_PER_FRAME / perLayer * perLayer) << "whole layers, as many as fit";
             // The game outlives this row, so its pointers to the local stage and layers are
             // dropped before those are destroyed.
             game->stage.current = nullptr;
             game->draw.layerDraws.clear();
             map.Bank(0).Release();
         }},
        {"a capture character spawned again and again",
         [&] {
             const CaptureFolder folder;
             folder.Write(7, 64, 48, -10);
             QD_OBJECT& def = Character();
             def.ENABLECAPTURE = true;
             def.CAPTUREID = 7;
             std::vector<ZT_OBJECT*> first;
             for (std::int32_t n = 0; n < 5; ++n) {
                 first.push_back(game->CreateObject(&def));
                 ASSERT_NE(first.back(), nullptr);
             }
             ASSERT_NE(first[0]->Capture, nullptr);
             EXPECT_EQ(first[0]->Capture->SIZEX, 64.0f);
             for (ZT_OBJECT* o : first) {
                 EXPECT_EQ(o->Capture, first[0]->Capture) << "one image for the capture number";
             }
             // Written again since: the next spawn shows the new capture, the earlier ones keep theirs.
             folder.Write(7, 32, 16, 0);
             ZT_OBJECT* later = game->CreateObject(&def);
             ASSERT_NE(later, nullptr);
             ASSERT_NE(later->Capture, nullptr);
             EXPECT_EQ(later->Capture->SIZEX, 32.0f);
             // Objects share ownership of their image, so the old picture lives on for as long as
             // one of them shows it.
             EXPECT_EQ(first[4]->Capture->SIZEX, 64.0f);
             ZT_OBJECT* again = game->CreateObject(&def);
             EXPECT_EQ(again->Capture, later->Capture);
             // A number without a file shows nothing.
             def.CAPTUREID = 8;
             ZT_OBJECT* none = game->CreateObject(&def);
             // A missing file costs the object its picture, not its creation.
             ASSERT_NE(none, nullptr);
             EXPECT_EQ(none->Capture, nullptr);
             for (ZT_OBJECT* o : first) {
                 game->FreeObject(o);
             }
             for (ZT_OBJECT* o : {later, again, none}) {
                 game->FreeObject(o);
             }
         }},
        {"a capture the ledger refuses or that does not decode, asked for again and again",
         [&] {
             const CaptureFolder folder;
             for (const std::int32_t number : {1, 2, 3, 4}) {
                 folder.Write(number, 8, 8, -10);
             }
             std::int32_t decodes = 0;
             // As the image store does: the picture charged while held, empty when the ledger
             // refuses it.
             struct CHARGED {
                 // Declared before the texture and so destroyed after it: the memory stays charged
                 // until the picture is gone.
                 hvn::LedgerCharge charge;
                 QD_TEXTURE texture;
             };
             // Makes a loader that reports a picture of the given size without reading the file.
             // It counts the call before asking the ledger, so refused attempts are counted too.
             const auto sized = [&decodes](float w, float h) {
                 return [&decodes, w, h](std::int32_t) {
                     ++decodes;
                     auto held = std::make_shared<CHARGED>();
                     // Four bytes a pixel. 4096 * 2304 is below 2^24, so the product is exact in a
                     // float.
                     held->charge = hvn::LedgerCharge::Try(static_cast<std::int64_t>(w * h) * 4);
                     if (held->charge.ok()) {
                         held->texture.SIZEX = w;
                         held->texture.SIZEY = h;
                     }
                     // Points at the texture but shares ownership of the whole CHARGED, so whoever
                     // holds the texture also keeps its charge.
                     return std::shared_ptr<QD_TEXTURE>(held, &held->texture);
                 };
             };
             // Three of the largest screen: past the two the images once had as their share.
             const std::int64_t screen = std::int64_t{4096} * 2304 * 4;
             // Room for exactly 3 * 37,748,736 bytes: images 1 to 3 use it up and the fourth is
             // refused.
             const hvn::test::LedgerRoom room(3 * screen);
             ZT_CAPTURE_IMAGES images(sized(4096, 2304));
             std::shared_ptr<const QD_TEXTURE> held1 = images.Get(1);
             const std::shared_ptr<const QD_TEXTURE> held2 = images.Get(2);
             const std::shared_ptr<const QD_TEXTURE> held3 = images.Get(3);
             ASSERT_NE(held1, nullptr);
             ASSERT_NE(held2, nullptr);
             ASSERT_NE(held3, nullptr);
             for (std::int32_t step = 0; step < 100; ++step) {
                 EXPECT_EQ(images.Get(4), nullptr) << "the ledger has no room for it";
             }
             EXPECT_EQ(decodes, 4) << "a refused file is decoded once";
             // The new date calls for another decode. The loader still asks for a full screen
             // whatever the file holds, so it is refused again.
             folder.Write(4, 16, 16, 0);
             for (std::int32_t step = 0; step < 10; ++step) {
                 EXPECT_EQ(images.Get(4), nullptr);
             }
             EXPECT_EQ(decodes, 5) << "a changed file is decoded again, once";
             // Image 1 is now held by the list alone and can be dropped. The next request for 4
             // tries again although its file has not changed, which makes the sixth decode.
             held1.reset();
             EXPECT_NE(images.Get(4), nullptr) << "the image kept for later let go: shown";
             EXPECT_EQ(decodes, 6);

             // Both loaders count in the same variable, so it starts again from zero for the
             // second list.
             decodes = 0;
             ZT_CAPTURE_IMAGES broken(sized(0, 0));
             for (std::int32_t step = 0; step < 10; ++step) {
                 EXPECT_EQ(broken.Get(1), nullptr);
             }
             EXPECT_EQ(decodes, 1) << "a file that does not decode is decoded once";
         }},
        {"more capture images in use than the list holds",
         [&] {
             const CaptureFolder folder;
             std::int32_t decodes = 0;
             ZT_CAPTURE_IMAGES images([&decodes](std::int32_t) {
                 ++decodes;
                 auto image = std::make_shared<QD_TEXTURE>();
                 image->SIZEX = 8;
                 image->SIZEY = 8;
                 return image;
             });
             std::vector<std::shared_ptr<const QD_TEXTURE>> shown;
             // Runs to kMaxImages inclusive, one more than fits. The vector holds on to each
             // image, so none can make way for the last.
             for (std::int32_t number = 0; number <= static_cast<std::int32_t>(ZT_CAPTURE_IMAGES::kMaxImages); ++number) {
                 // Gives the number a file to be found. Its contents do not matter, as the loader
                 // above returns its own 8 x 8 image.
                 folder.Write(number, 1, 1, -10);
                 shown.push_back(images.Get(number));
             }
             EXPECT_EQ(std::count(shown.begin(), shown.end(), nullptr), 1) << "the last one";
             EXPECT_EQ(shown.back(), nullptr);
             EXPECT_EQ(decodes, static_cast<std::int32_t>(ZT_CAPTURE_IMAGES::kMaxImages)) << "not decoded";
             // Image 0 is no longer shown by anyone, so the list may replace it with the number it
             // turned away before.
             shown.front().reset();
             EXPECT_NE(images.Get(static_cast<std::int32_t>(ZT_CAPTURE_IMAGES::kMaxImages)), nullptr)
                 << "an image no object shows makes way";
         }},
        {"a pattern of INT32_MIN",
         [&] {
             ZT_OBJECT* o = Spawn(Character(), 10, 10);
             ASSERT_NE(o, nullptr);
             o->PatternCode = -1;
             o->Pattern = INT_MIN;
             // INT32_MIN - 1 wraps to INT32_MAX, past every sheet: no quad.
             ZT_SPRITE_PARAM request = o->SpriteRequest();
             EXPECT_EQ(request.patternIndex, INT_MAX);
             ZT_VERTEX quad[4];
             EXPECT_FALSE(request.BuildQuad(quad)) << "no pattern";
             o->Pattern = 3;
             // Pattern numbers start at 1 and indices at 0, so an ordinary 3 becomes 2.
             EXPECT_EQ(o->SpriteRequest().patternIndex, 2);
             game->FreeObject(o);
         }},
        {"an animation frame COUNT of INT32_MIN",
         [&] {
             // The first frame lasts one update for any count of 1 or less, three for 3.
             const struct {
                 std::int32_t count, afterOne;
             } counts[] = {{INT_MIN, 2}, {0, 2}, {1, 2}, {3, 1}};
             for (const auto& c : counts) {
                 QD_SPRITE sheet;
                 // Two frames, each a pattern and its count. After one step the pattern is still 1
                 // if the first frame lasts, or 2 if it has ended.
                 sheet.animations.push_back({0, {{1, c.count}, {2, 5}}});
                 ZT_ANIM anim;
                 std::int32_t pattern = 0;
                 anim.Step(&sheet, -1, pattern);
                 EXPECT_EQ(pattern, c.afterOne) << "COUNT " << c.count;
             }
         }},
    };
    // The rows run in order on one game and project, so each has to undo what it leaves in them. A
    // failed ASSERT leaves only its own row's function: later rows still run, but that row's
    // clean-up is skipped.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.check();
    }
}

} // namespace zt_data_limits_test
