// Drawing effects on a vertex grid: which effects an object gets, and what the grid draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "QD/qd_object_eff.hpp"
#include "QD/runtime/zt_object_eff.hpp"
#include "QD/runtime/zt_sprite_param.hpp"
#include "runtime_fixture.hpp"

namespace {

class ZtObjectEff : public RuntimeTest {
protected:
    // A setting of the kind with the character's divisions.
    template <class Setting>
    Setting& Add(QD_OBJECT& def, bool enabled = true) {
        auto setting = std::make_unique<Setting>();
        setting->enabled = enabled;
        setting->divX = def.EFFDIVX;
        setting->divY = def.EFFDIVY;
        Setting& ref = *setting;
        def.effects.push_back(std::move(setting));
        return ref;
    }

    // Spawns the character at (100, 50), steps its effects once and draws it.
    ZT_OBJECT* DrawOnce(const QD_OBJECT& def) {
        ZT_OBJECT* o = Spawn(def, 100, 50);
        o->SyncWorld();
        o->PatternCode = 1;
        for (ZT_OBJECT_EFF* e : o->Effects) {
            e->Update(*o);
        }
        o->State |= ZT_STATE_EFFECT;
        o->Draw(device);
        return o;
    }

    RecordingDevice device;
};

} // namespace

TEST_F(ZtObjectEff, BaseGridFromTheFirstEnabledSettingThenOneObjectPerKind) {
    QD_OBJECT& def = Character();
    def.EFFDIVX = 0; // divisions below 1 count as 1
    def.EFFDIVY = 3;
    Add<QD_OBJECT_UVSCR>(def, false);
    Add<QD_OBJECT_RASX>(def);
    Add<QD_OBJECT_ASPECT>(def);
    const auto effects = ZT_OBJECT_EFF::CreateAll(def);
    ASSERT_EQ(effects.size(), 3u);
    EXPECT_FALSE(effects[0]->IsAspect());
    EXPECT_EQ(effects[0]->kind, QD_OBJECT_EFF::kRasX);
    EXPECT_EQ(effects[0]->divX, 1);
    EXPECT_EQ(effects[0]->grid.size(), 2u * 4u);
    EXPECT_NE(dynamic_cast<ZT_OBJECT_RAS*>(effects[1].get()), nullptr);
    EXPECT_TRUE(effects[2]->IsAspect());

    QD_OBJECT& plain = Character();
    Add<QD_OBJECT_ASPECT>(plain, false);
    EXPECT_TRUE(ZT_OBJECT_EFF::CreateAll(plain).empty());
    // The spawned object owns the same list, and its grid draws with finite vertices.
    EXPECT_EQ(DrawOnce(def)->Effects.Count(), 3);
    ASSERT_EQ(device.calls.size(), 3u); // one strip per row
    for (const RecordedCall& call : device.calls) {
        EXPECT_EQ(call.count, 2);
        for (const ZT_VERTEX& v : call.vertices) {
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.u) && std::isfinite(v.v));
        }
    }
}

TEST_F(ZtObjectEff, DivisionsBeyondTheBoundDrawTheBoundedGrid) {
    // Settings made in memory, not loaded: the runtime bounds them itself. 65535 x 65536 once
    // wrapped the 32-bit vertex count, 46340 x 46340 made it negative.
    constexpr std::int32_t kMax = QD_OBJECT_EFF::kMaxDivisions;
    const std::pair<std::int32_t, std::int32_t> cases[] = {{65535, 65536}, {46340, 46340}, {4000, 2}, {2, 4000}};
    for (auto [x, y] : cases) {
        QD_OBJECT& def = Character();
        def.EFFDIVX = x;
        def.EFFDIVY = y;
        Add<QD_OBJECT_RASX>(def);
        device.calls.clear();
        const ZT_OBJECT* o = DrawOnce(def);
        const std::int32_t wantX = std::min(x, kMax), wantY = std::min(y, kMax);
        ASSERT_EQ(o->Effects.Count(), 2);
        for (const ZT_OBJECT_EFF* e : o->Effects) {
            EXPECT_EQ(e->divX, wantX) << x;
            EXPECT_EQ(e->divY, wantY) << y;
            EXPECT_EQ(e->grid.size(), static_cast<std::size_t>((wantX + 1) * (wantY + 1)));
        }
        ASSERT_EQ(device.calls.size(), static_cast<std::size_t>(wantY)) << "one strip per row";
        EXPECT_EQ(device.calls.back().count, 2 * wantX);
    }
}

TEST_F(ZtObjectEff, AspectAloneScalesPositionsAndKeepsTheBaseTextureCoordinates) {
    sprite.patterns[0].u = 0.25f;
    sprite.patterns[0].uw = 0.5f;
    sprite.patterns[0].vh = 1.0f;
    QD_OBJECT& def = Character();
    def.EFFDIVX = 2;
    def.EFFDIVY = 1;
    auto& aspect = Add<QD_OBJECT_ASPECT>(def);
    aspect.PARAM[0] = 200;
    aspect.PARAM[1] = 50;
    DrawOnce(def);
    // One strip per row: columns 0..2 alternately of row 0 and row 1.
    ASSERT_EQ(device.calls.size(), 1u);
    const RecordedCall& strip = device.calls[0];
    EXPECT_EQ(strip.kind, ZT_PRIM_STRIP);
    EXPECT_EQ(strip.count, 4);
    // The 16 x 16 pattern, pivot (8, 8): x from 100 - 16 to 100 + 16, y from 50 - 4 to 50 + 4.
    EXPECT_FLOAT_EQ(strip.vertices[0].x, 84.0f);
    EXPECT_FLOAT_EQ(strip.vertices[0].y, 46.0f);
    EXPECT_FLOAT_EQ(strip.vertices[1].y, 54.0f);
    EXPECT_FLOAT_EQ(strip.vertices[2].x, 100.0f);
    EXPECT_FLOAT_EQ(strip.vertices[5].x, 116.0f);
    EXPECT_FLOAT_EQ(strip.vertices[0].u, 0.25f);
    EXPECT_FLOAT_EQ(strip.vertices[2].u, 0.5f);
    EXPECT_FLOAT_EQ(strip.vertices[5].u, 0.75f);
    EXPECT_FLOAT_EQ(strip.vertices[1].v, 1.0f);
}

TEST_F(ZtObjectEff, RasterWaveOffsetsEachRow) {
    QD_OBJECT& def = Character();
    def.EFFDIVX = 1;
    def.EFFDIVY = 4;
    auto& ras = Add<QD_OBJECT_RASX>(def);
    ras.PARAM[0] = 3;    // amplitude
    ras.PARAM[1] = 16;   // one wave over the 16-pixel pattern
    ras.PARAM[2] = 9000; // phase step 9000 x 0.01 x pi / 180 = pi / 2
    DrawOnce(def);
    ASSERT_EQ(device.calls.size(), 4u);
    // Row i at d = 4 i: x offset 3 sin((d / 16 + pi / 2) 2 pi).
    for (std::int32_t i = 0; i < 4; ++i) {
        const float expected = 92.0f + 3.0f * std::sin((static_cast<float>(i) / 4.0f + 1.5707963f) * 6.2831853f);
        EXPECT_NEAR(device.calls[static_cast<std::size_t>(i)].vertices[0].x, expected, 1e-3) << i;
    }
}

TEST_F(ZtObjectEff, UvScrollFoldsByTwoTextureSizes) {
    ZT_OBJECT_UVSCR scroll;
    QD_OBJECT_UVSCR setting;
    setting.divX = setting.divY = 1;
    setting.PARAM[2] = 6000; // 60 texture pixels a step
    scroll.Init(setting);
    sprite.banks[0]->SIZEX = 50.0f;
    sprite.banks[0]->SIZEY = 10.0f;
    ZT_SPRITE_PARAM request;
    request.sprite = &sprite;
    ZT_OBJECT* o = Spawn(Character(), 0, 0);
    scroll.Update(*o);
    scroll.Update(*o);
    EXPECT_FLOAT_EQ(scroll.ScrollU, 120.0f);
    scroll.Apply(request);
    EXPECT_FLOAT_EQ(scroll.grid[0].u, 120.0f / 50.0f) << "the offset uses the value on entry";
    EXPECT_FLOAT_EQ(scroll.ScrollU, 20.0f);
}
