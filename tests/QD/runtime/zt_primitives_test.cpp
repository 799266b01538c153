// Sprite, text and fill primitives on a recording device.
#include <gtest/gtest.h>

#include "QD/qd_font.hpp"
#include "QD/qd_sprite.hpp"
#include "QD/runtime/zt_fill_param.hpp"
#include "QD/runtime/zt_sprite_param.hpp"
#include "QD/runtime/zt_text_param.hpp"
#include "runtime_fixture.hpp"

namespace {

// Checks the geometry and device state that sprite, fill and text requests produce, using a
// recording device in place of a real one. The fixture points one request at a two-pattern sprite,
// and the tests alter that request before building its quad or drawing it. Immediate draws show up
// at once as recorded calls, while batched quads gather on the device until the batch fills or is
// flushed. Fills and text build their own requests and share just the device type and the vertex
// check. Expected corners are worked out by hand from position, pivot, size and zoom.
class ZtPrimitives : public ::testing::Test {
protected:
    ZtPrimitives() {
        // Size 20 by 10 with the pivot at (5, 2): drawn at (100, 50), the quad spans x 95 to 115
        // and y 48 to 58, the corners expected throughout.
        QD_SPRITE_PATTERN p = MakePattern(20, 10, 5, 2);
        p.u = 0.25f;
        p.v = 0.5f;
        p.uw = 0.125f;
        p.vh = 0.0625f;
        // The bank picks the texture: draws of this pattern must bind sprite.banks[2].
        p.BANK = 2;
        sprite.patterns.push_back(p);
        sprite.patterns.push_back(MakePattern(8, 8, 4, 4));
        request.sprite = &sprite;
        request.x = 100;
        request.y = 50;
    }

    QD_SPRITE sprite;
    ZT_SPRITE_PARAM request;
    RecordingDevice device;
};

void ExpectXY(const ZT_VERTEX& v, float x, float y) {
    EXPECT_NEAR(v.x, x, 1e-3);
    EXPECT_NEAR(v.y, y, 1e-3);
}

} // namespace

TEST_F(ZtPrimitives, QuadCornersAreTopLeftBottomLeftTopRightBottomRight) {
    // Depth 65535 maps to z = 1.0.
    request.depth = 65535;
    request.mul = 0x80FF0000u;
    request.offset = 0x00010203u;
    ZT_VERTEX q[4];
    ASSERT_TRUE(request.BuildQuad(q));
    EXPECT_EQ(request.pattern, &sprite.patterns[0]);
    ExpectXY(q[0], 95, 48);
    ExpectXY(q[1], 95, 58);
    ExpectXY(q[2], 115, 48);
    ExpectXY(q[3], 115, 58);
    EXPECT_FLOAT_EQ(q[0].u, 0.25f);
    // Texture edges are start plus extent: v ends at 0.5 + 0.0625 = 0.5625 and u at 0.25 + 0.125 =
    // 0.375.
    EXPECT_FLOAT_EQ(q[1].v, 0.5625f);
    EXPECT_FLOAT_EQ(q[2].u, 0.375f);
    EXPECT_FLOAT_EQ(q[3].v, 0.5625f);
    EXPECT_FLOAT_EQ(q[0].z, 1.0f);
    EXPECT_FLOAT_EQ(q[3].w, 1.0f);
    EXPECT_EQ(q[2].mul, 0x80FF0000u);
    EXPECT_EQ(q[1].offset, 0x00010203u);

    // A quarter turn at double size: the corner (-5, -2) goes to (4, -10).
    request.angle = 16384;
    // Zoom is fixed point with 0x10000 as 1, so this doubles the offset (-5, -2) to (-10, -4); the
    // turn makes it (4, -10), giving (104, 40) around the position.
    request.zoom = 0x20000;
    ASSERT_TRUE(request.BuildQuad(q));
    ExpectXY(q[0], 104, 40);
    // Scaled offsets: the horizontal ones by 3, the vertical ones by 0.5, before turning.
    request.angle = 0;
    request.zoom = 0x10000;
    ASSERT_TRUE(request.BuildScaledQuad(3.0f, 0.5f, q));
    // 100 - 5 * 3 = 85 and 50 - 2 * 0.5 = 49; the far corner is 100 + 15 * 3 = 145 and 50 + 8 *
    // 0.5 = 54.
    ExpectXY(q[0], 85, 49);
    ExpectXY(q[3], 145, 54);

    // One past the last pattern. The failed build must also clear the pattern pointer left by the
    // earlier successes.
    request.patternIndex = 2;
    EXPECT_FALSE(request.BuildQuad(q));
    EXPECT_EQ(request.pattern, nullptr);
}

TEST_F(ZtPrimitives, DrawSetsStatesAndDrawsOneStrip) {
    request.blend = ZT_BLEND_ADD;
    request.filter = 1;
    request.addressMode = 2;
    request.Draw(device);
    ASSERT_EQ(device.calls.size(), 1u);
    const RecordedCall& call = device.calls[0];
    EXPECT_EQ(call.kind, ZT_PRIM_STRIP);
    // The count is in triangles, not vertices: a strip of four vertices makes two.
    EXPECT_EQ(call.count, 2);
    EXPECT_EQ(call.blend, ZT_BLEND_ADD);
    EXPECT_EQ(call.filter, 1);
    EXPECT_EQ(call.addressMode, 2);
    EXPECT_EQ(call.texture, sprite.banks[2].get());
    ExpectXY(call.vertices[1], 95, 58);
}

TEST_F(ZtPrimitives, PatternMinusOneMeasuresButDrawsNothing) {
    request.patternIndex = -1;
    request.blend = ZT_BLEND_TRANSLUCENT;
    request.Draw(device);
    EXPECT_EQ(request.pattern, &sprite.patterns[0]);
    EXPECT_TRUE(device.calls.empty());
    EXPECT_EQ(device.blend, ZT_BLEND_TRANSLUCENT); // the states are set all the same
    request.DrawBatched(device);
    // -1 means no batch is open, as opposed to an open batch holding some vertices.
    EXPECT_EQ(device.pending, -1);
}

TEST_F(ZtPrimitives, TransparentOpaqueSpritesAreSkippedButNotAdditiveOnes) {
    request.mul = 0x00FFFFFFu;
    request.blend = ZT_BLEND_OPAQUE;
    request.Draw(device);
    EXPECT_TRUE(device.calls.empty());
    request.blend = ZT_BLEND_ADD;
    request.Draw(device);
    EXPECT_EQ(device.calls.size(), 1u);
}

TEST_F(ZtPrimitives, BatchTakesTheFirstRequestsStatesAndHolds256Quads) {
    request.blend = ZT_BLEND_TRANSLUCENT;
    request.DrawBatched(device);
    // Pending counts vertices, six for one quad.
    EXPECT_EQ(device.pending, 6);
    EXPECT_EQ(device.texture, sprite.banks[2].get());
    // The copy shares the sprite but asks for another blend, which must neither split the batch
    // nor change its state.
    ZT_SPRITE_PARAM other = request;
    other.patternIndex = 1;
    other.blend = ZT_BLEND_ADD;
    for (int i = 1; i < 256; ++i) {
        other.DrawBatched(device);
    }
    ASSERT_EQ(device.calls.size(), 1u); // the 256th quad filled the batch
    EXPECT_EQ(device.calls[0].kind, ZT_PRIM_LIST);
    EXPECT_EQ(device.calls[0].count, 512);
    EXPECT_EQ(device.calls[0].blend, ZT_BLEND_TRANSLUCENT);
    EXPECT_EQ(device.pending, -1);
    // Six vertices per quad: top-left, bottom-left, top-right; bottom-left, top-right, bottom-right.
    const std::vector<ZT_VERTEX>& v = device.calls[0].vertices;
    ExpectXY(v[0], 95, 48);
    ExpectXY(v[3], 95, 58);
    ExpectXY(v[4], 115, 48);
    ExpectXY(v[5], 115, 58);

    other.DrawBatched(device); // the 257th opens a new batch with its own states
    EXPECT_EQ(device.pending, 6);
    EXPECT_EQ(device.blend, ZT_BLEND_ADD);
    // A part-filled batch is not recorded until it is flushed.
    device.FlushBatch();
    ASSERT_EQ(device.calls.size(), 2u);
    EXPECT_EQ(device.calls[1].count, 2);
}

TEST_F(ZtPrimitives, BankOutsideTheSpriteGivesNoTexture) {
    sprite.patterns[0].BANK = 8;
    request.Draw(device);
    ASSERT_EQ(device.calls.size(), 1u);
    EXPECT_EQ(device.calls[0].texture, nullptr);
}

TEST_F(ZtPrimitives, FillClampsAlphaAndSkipsNothingToDraw) {
    struct Row {
        std::int32_t alpha;
        bool drawn;
        std::uint32_t colour;
    };
    const Row rows[] = {{300, true, 0xFF123456u}, {255, true, 0xFF123456u}, {1, true, 0x01123456u},
                        {0, false, 0}, {-5, false, 0}};
    for (const Row& row : rows) {
        // A fresh device for each row, so the call count starts at zero.
        RecordingDevice fillDevice;
        // The colour's own top byte, 0x77, is replaced by the clamped alpha: 300 becomes 0xFF and
        // 1 becomes 0x01.
        ZT_FILL_PARAM fill{10, 20, 30, 40, row.alpha, 0x77123456u};
        fill.Draw(fillDevice);
        ASSERT_EQ(fillDevice.calls.size(), row.drawn ? 1u : 0u) << row.alpha;
        if (!row.drawn) {
            continue;
        }
        const RecordedCall& call = fillDevice.calls[0];
        EXPECT_EQ(call.kind, ZT_PRIM_STRIP);
        EXPECT_EQ(call.blend, ZT_BLEND_TRANSLUCENT);
        EXPECT_EQ(call.texture, nullptr);
        EXPECT_EQ(call.vertices[0].mul, row.colour) << row.alpha;
        ExpectXY(call.vertices[0], 10, 20);
        ExpectXY(call.vertices[1], 10, 60);
        ExpectXY(call.vertices[2], 40, 20);
        ExpectXY(call.vertices[3], 40, 60);
        EXPECT_FLOAT_EQ(call.vertices[3].z, 0);
    }
}

TEST_F(ZtPrimitives, TextAdvancesByGlyphAndSkipsMissingCharacters) {
    // Glyphs "!" (index 0, 6 wide) and "\"" (index 1, 10 wide), pivots at their centres.
    QD_SPRITE glyphs;
    glyphs.patterns.push_back(MakePattern(6, 8, 3, 4));
    glyphs.patterns.push_back(MakePattern(10, 8, 5, 4));
    QD_FONT font;
    font.sprite = &glyphs;
    font.STARTPTN = 0; // index = ch + STARTPTN - 33: "!" is pattern index 0
    font.KERNINGX = 1;
    font.cellHeight = 8;
    ZT_TEXT_PARAM text;
    text.font = &font;
    text.x = 100;
    text.y = 50;
    text.letterSpacing = 1;
    // "A" gives index 65 - 33 = 32, beyond the two glyphs. Skipped characters must not move the
    // pen either, or the later glyphs would shift.
    text.Draw(device, "%s", "!A\"\xff!");
    ASSERT_EQ(device.calls.size(), 1u);
    const RecordedCall& call = device.calls[0];
    EXPECT_EQ(call.kind, ZT_PRIM_LIST);
    ASSERT_EQ(call.count, 6); // three glyphs; "A" and 0xff have none
    // Pen at (100, 54); advances 8, 12, 8: pivots at 100, 100 + 4 + 6 = 110, 110 + 6 + 4 = 120.
    ExpectXY(call.vertices[0], 97, 50);
    // Each glyph takes six vertices, so index 6 starts the second one: pivot 110 less 5 is 105.
    ExpectXY(call.vertices[6], 105, 50);
    ExpectXY(call.vertices[12], 117, 50);

    // Centred: the pen starts half the width (16 / 2) left and half the height (8 / 2) up.
    device.calls.clear();
    text.centre = true;
    text.Draw(device, "!!");
    ASSERT_EQ(device.calls.size(), 1u);
    // The width 16 is two advances of 6 + 1 + 1, so the spacing after the last glyph counts too.
    // The corner lands at (89, 46).
    ExpectXY(device.calls[0].vertices[0], 100 - 8 - 3, 50 + 4 - 4 - 4);

    // Without a font sprite nothing is drawn.
    device.calls.clear();
    font.sprite = nullptr;
    text.Draw(device, "!");
    EXPECT_TRUE(device.calls.empty());
}

TEST_F(ZtPrimitives, LongTextIsDrawnInSeveralCalls) {
    QD_SPRITE glyphs;
    glyphs.patterns.push_back(MakePattern(1, 1, 0, 0));
    QD_FONT font;
    font.sprite = &glyphs;
    font.STARTPTN = 0; // index = ch + STARTPTN - 33: "!" is pattern index 0
    ZT_TEXT_PARAM text;
    text.font = &font;
    const std::string bangs(200, '!');
    text.Draw(device, "%s", bangs.c_str());
    ASSERT_EQ(device.calls.size(), 2u);
    EXPECT_EQ(device.calls[0].count, 170 * 2); // 170 quads reach 1020 vertices
    // The 30 quads left over from 200 go out in a second call, so no text is lost at the split.
    EXPECT_EQ(device.calls[1].count, 30 * 2);
}
