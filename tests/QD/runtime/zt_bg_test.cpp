// Background layers: the tile lookup, the tweens and the tile-map draw.
#include <gtest/gtest.h>

#include <cmath>

#include "../asset_test_support.hpp"
#include "QD/qd_scroll.hpp"
#include "QD/qd_stage.hpp"
#include "QD/runtime/zt_bg.hpp"
#include "runtime_fixture.hpp"

namespace {

// A tip word: present, in bank, showing image cell (col, row).
std::uint32_t Tip(std::int32_t bank, std::int32_t col, std::int32_t row) {
    return 1u | (static_cast<std::uint32_t>(bank) << 9) | (static_cast<std::uint32_t>(col) << 13) |
           (static_cast<std::uint32_t>(row) << 19);
}

class ZtBg : public RuntimeTest {
protected:
    ZtBg() {
        // 10 x 9 tiles of 32 x 16 pixels, stored 16 x 16.
        map.SIZEX = 10;
        map.SIZEY = 9;
        map.ALLSIZEX = 16;
        map.ALLSIZEY = 16;
        map.TIPSIZEX = 32;
        map.TIPSIZEY = 16;
        map.tips.assign(256, QD_SCROLL_TIP{});
        bg = std::make_unique<ZT_BG>(game.get(), &map, &layer);
    }

    QD_SCROLL_TIP& At(std::int32_t col, std::int32_t row) {
        return map.tips[static_cast<std::size_t>(QD_SCROLL::TipIndex(map.ALLSIZEX, col, row))];
    }

    QD_SCROLL map;
    QD_STAGE_PRIO layer;
    std::unique_ptr<ZT_BG> bg;
    RecordingDevice device;
};

} // namespace

TEST_F(ZtBg, TileIndexIsBlockedEightByEight) {
    // (col & 7) | (row & 7) << 3 | ((ALLSIZEX >> 3) * (row >> 3) + (col >> 3)) << 6
    struct Case {
        std::int32_t storage, col, row;
        std::int64_t index;
    };
    for (const Case& c : {Case{16, 0, 0, 0}, Case{16, 7, 0, 7}, Case{16, 0, 1, 8}, Case{16, 8, 0, 64},
                          Case{16, 0, 8, 128}, Case{16, 9, 9, 64 + 128 + 9}, Case{24, 17, 10, (3 + 2) * 64 + 16 + 1}}) {
        EXPECT_EQ(QD_SCROLL::TipIndex(c.storage, c.col, c.row), c.index) << c.col << "," << c.row;
    }
}

TEST_F(ZtBg, LookupWrapsLeftAndAboveButNotRightOrBelow) {
    At(9, 8).bits = Tip(0, 1, 1);
    At(2, 3).bits = Tip(0, 2, 2);
    bg->ScrollPos = {8.0f, 4.0f};
    std::array<std::int32_t, 2> eighths{};
    // (64 + 8 + 20, 48 + 4 + 6) = (92, 58): tile (2, 3), 28 / 32 and 10 / 16 into it.
    EXPECT_EQ(bg->GetTip(84.9f, 54.0f, eighths), &At(2, 3));
    EXPECT_EQ(eighths, (std::array<std::int32_t, 2>{7, 5}));
    // Left of and above the map: raised by the map's 320 x 144 pixels to tile (9, 8).
    EXPECT_EQ(bg->GetTip(-10.0f, -5.0f, eighths), &At(9, 8));
    EXPECT_EQ(eighths, (std::array<std::int32_t, 2>{7, 7}));
    // Beyond the right edge and below the bottom: none, even though the storage is wider.
    EXPECT_EQ(bg->GetTip(320.0f - 8.0f, 0.0f, eighths), nullptr);
    EXPECT_EQ(bg->GetTip(0.0f, 144.0f - 4.0f, eighths), nullptr);
    // No layer, or a zero tile size: nothing to look up.
    map.TIPSIZEX = 0;
    EXPECT_EQ(bg->GetTip(0.0f, 0.0f, eighths), nullptr);
}

TEST_F(ZtBg, PointsAndScrollsBeyondTheIntRangeWrapOntoTheMap) {
    // A layer's initial position (INITPOSX/Y), a script's move or a far character takes the point
    // or the scroll beyond int32: converted, either is INT_MIN (so is NaN), and the 32-bit sum wraps;
    // a negative sum is raised onto the 320 x 144 map like any other.
    At(6, 0).bits = Tip(0, 1, 1);
    At(0, 1).bits = Tip(0, 2, 2);
    At(6, 1).bits = Tip(0, 3, 3);
    At(8, 0).bits = Tip(0, 4, 4);
    struct Case {
        ZT_FLOAT2 point, scroll;
        std::int32_t col, row, eighthX;
    };
    const Case cases[] = {
        {{0.0f, 0.0f}, {3.0e9f, 0.0f}, 6, 0, 0},                  // INT_MIN + 0 raised to 192
        {{0.0f, 0.0f}, {0.0f, 2147483648.0f}, 0, 1, 0},           // INT_MIN raised to 16 below
        {{0.0f, 0.0f}, {std::nanf(""), 0.0f}, 6, 0, 0},           // NaN as INT_MIN
        {{-3.0e9f, 1.0e30f}, {0.0f, 0.0f}, 6, 1, 0},              // a far point, both sides
        {{200.0f, 0.0f}, {2147483520.0f, 0.0f}, 8, 0, 2},         // 200 + (2^31 - 128) wraps
    };
    for (const Case& c : cases) {
        bg->ScrollPos = c.scroll;
        std::array<std::int32_t, 2> eighths{-1, -1};
        EXPECT_EQ(bg->GetTip(c.point.x, c.point.y, eighths), &At(c.col, c.row))
            << c.point.x << ", " << c.point.y << " scrolled " << c.scroll.x << ", " << c.scroll.y;
        EXPECT_EQ(eighths[0], c.eighthX);
    }
}

TEST_F(ZtBg, TweensMoveSpeedColourAndPosition) {
    bg->ScrollSpeed = {0.0f, 0.0f};
    bg->StartSpeedTween({4.0f, -2.0f}, 4);
    bg->Update();
    EXPECT_FLOAT_EQ(bg->ScrollSpeed.x, 1.0f);
    EXPECT_FLOAT_EQ(bg->ScrollPos.y, 0.5f);
    for (int i = 0; i < 5; ++i) {
        bg->Update();
    }
    EXPECT_FALSE(bg->speedTween.active);
    EXPECT_FLOAT_EQ(bg->ScrollSpeed.x, 4.0f);

    // A colour tween past alpha 1 stops at 255.
    bg->Colour = 0x00000000u;
    bg->StartColourTween(0xFF804020u, 2);
    bg->colourTo[3] = 1.5f;
    bg->Update();
    bg->Update();
    EXPECT_EQ(bg->Colour, 0xFF804020u);

    // Eased move: every step lands on the eased point; afterwards the layer stops.
    bg->ScrollPos = {0.0f, 0.0f};
    bg->StartMoveTween({100.0f, 50.0f}, 4, 0, true);
    bg->Update();
    EXPECT_FLOAT_EQ(bg->ScrollPos.x, 25.0f);
    for (int i = 0; i < 3; ++i) {
        bg->Update();
    }
    EXPECT_FLOAT_EQ(bg->ScrollPos.x, 100.0f);
    EXPECT_FLOAT_EQ(bg->ScrollPos.y, 50.0f);
    bg->Update();
    EXPECT_FLOAT_EQ(bg->ScrollSpeed.x, 0.0f);
    EXPECT_FLOAT_EQ(bg->ScrollPos.x, 100.0f);
}

TEST_F(ZtBg, EasingCurves) {
    for (std::int32_t type = 0; type <= 7; ++type) {
        EXPECT_NEAR(ZT_BgEase(type, 0.0f), 0.0f, 1e-5) << type;
        EXPECT_NEAR(ZT_BgEase(type, 1.0f), 1.0f, 1e-5) << type;
    }
    EXPECT_NEAR(ZT_BgEase(6, 0.5f), 0.5f, 1e-6);
    EXPECT_NEAR(ZT_BgEase(3, 0.5f), 0.70710678f, 1e-5);
    EXPECT_NEAR(ZT_BgEase(0, 0.25f), 0.25f, 1e-6);
}

TEST_F(ZtBg, TimeStopHoldsTheScrollUnlessTheLayerIgnoresIt) {
    bg->ScrollSpeed = {0.0f, 1.0f};
    bg->StartSpeedTween({0.0f, 3.0f}, 2);
    game->step.timeStop = true;
    bg->Update();
    EXPECT_FLOAT_EQ(bg->ScrollPos.y, 0.0f);
    EXPECT_FLOAT_EQ(bg->ScrollSpeed.y, 2.0f) << "the tweens still advance";
    layer.IGNORETIMESTOP = true;
    bg->Update();
    EXPECT_FLOAT_EQ(bg->ScrollPos.y, -3.0f);
}

// Drawing needs bank images: the image-format registry decodes them.
class ZtBgDraw : public ZtBg {
protected:
    ZtBgDraw() {
        for (std::int32_t bank : {0, 1}) {
            map.Bank(bank).IMAGENAME = "bank.png";
            map.Bank(bank).Embed(qd_test::Encoded(qd_test::KeyedPicture(128, 64), hvn::ImageFormat::PNG));
            map.Bank(bank).Acquire();
            map.Bank(bank).Finish();
        }
        request.map = &map;
        request.depth = 1200.0f;
        request.colour = 0x80FFFFFFu;
    }
    ~ZtBgDraw() override {
        map.Bank(0).Release();
        map.Bank(1).Release();
    }

    hvn::test::TestEngine engine;
    ZT_TILEMAP_PARAM request;
};

TEST_F(ZtBgDraw, TilesBecomeTrianglePairsPerBank) {
    At(0, 0).bits = Tip(0, 1, 2);
    At(1, 0).bits = Tip(0, 0, 0);
    At(2, 0).bits = Tip(1, 0, 0);
    At(3, 0).bits = Tip(0, 0, 0) & ~1u; // not present
    At(4, 0).bits = Tip(5, 0, 0);       // a bank without an image
    request.x = 8.0f;
    ZT_BG::Draw(device, request);
    ASSERT_EQ(device.calls.size(), 2u) << "one call per bank change";
    EXPECT_EQ(device.calls[0].texture, &map.Bank(0));
    EXPECT_EQ(device.calls[0].count, 4);
    EXPECT_EQ(device.calls[1].texture, &map.Bank(1));
    const ZT_VERTEX& v = device.calls[0].vertices[0];
    EXPECT_FLOAT_EQ(v.x, -8.0f);
    EXPECT_FLOAT_EQ(v.y, 0.0f);
    EXPECT_FLOAT_EQ(v.z, 1200.0f / 65535.0f);
    EXPECT_FLOAT_EQ(v.u, 32.0f / 128.0f);
    EXPECT_FLOAT_EQ(v.v, 32.0f / 64.0f);
    EXPECT_FLOAT_EQ(device.calls[0].vertices[5].u, 64.0f / 128.0f);
    EXPECT_FLOAT_EQ(device.calls[0].vertices[5].v, 48.0f / 64.0f);
    EXPECT_EQ(v.mul, 0xFFFFFFFFu) << "an opaque layer forces alpha 255";
}

TEST_F(ZtBgDraw, WrapRepeatsTheMapAndNoWrapDrawsOnlyInside) {
    At(0, 0).bits = Tip(0, 0, 0);
    // Without wrap the screen (640 x 480) shows the single tile once.
    ZT_BG::Draw(device, request);
    ASSERT_EQ(device.calls.size(), 1u);
    EXPECT_EQ(device.calls[0].count, 2);
    device.calls.clear();
    // With wrap it repeats every 320 x 144 pixels: columns 0, 10, 20 of 22 and rows 0, 9, 18, 27 of 32.
    request.wrap = true;
    request.x = -320.0f;
    ZT_BG::Draw(device, request);
    ASSERT_EQ(device.calls.size(), 1u);
    EXPECT_EQ(device.calls[0].count, 2 * 3 * 4);
    EXPECT_FLOAT_EQ(device.calls[0].vertices[0].x, 0.0f);
    device.calls.clear();
    // A zero tile size draws nothing.
    map.TIPSIZEY = 0;
    ZT_BG::Draw(device, request);
    EXPECT_TRUE(device.calls.empty());
}
