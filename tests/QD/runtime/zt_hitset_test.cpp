// Collision shape sets: building from pattern boxes under zoom and angle, and overlap tests.
#include "QD/runtime/zt_hitset.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "runtime_fixture.hpp"

namespace {

// Sets are not copyable: the helper hands out a built one on the heap.
std::unique_ptr<ZT_HITSET> Built(const QD_SPRITE_BOXES& boxes, float x, float y, std::int32_t zoom = 0x10000,
                                 std::int32_t angle = 0) {
    // The default zoom 0x10000 is 1.0 in 16.16 fixed point and the default angle 0 is no turn, so
    // tests that leave them out see only the shift by x and y.
    auto set = std::make_unique<ZT_HITSET>();
    set->Build(boxes, x, y, zoom, angle);
    return set;
}

// Turned or zoomed boxes pass through float arithmetic, so they are compared within 1e-3; unscaled
// ones are compared exactly.
void ExpectBox(const QD_SPRITE_BOX& got, const QD_SPRITE_BOX& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3);
    EXPECT_NEAR(got.y, want.y, 1e-3);
    EXPECT_NEAR(got.w, want.w, 1e-3);
    EXPECT_NEAR(got.h, want.h, 1e-3);
}

} // namespace

TEST(ZtHitset, UnscaledBoxesAreMovedByThePosition) {
    const auto set = Built({{-4, -4, 8, 8}, {10, 0, 2, 6}}, 100, 50);
    ASSERT_EQ(set->Boxes.Count(), 2);
    EXPECT_EQ(set->Boxes[0], (QD_SPRITE_BOX{96, 46, 8, 8}));
    EXPECT_EQ(set->Boxes[1], (QD_SPRITE_BOX{110, 50, 2, 6}));
    // The bounds enclose both boxes: x runs from 96 to 112 and y from 46 to 56, which gives 16 by
    // 10.
    EXPECT_EQ(set->Bounds, (QD_SPRITE_BOX{96, 46, 16, 10}));
}

TEST(ZtHitset, QuarterTurnMovesABoxRightOfThePivotBelowIt) {
    // A 4 x 2 box centred 10 pixels right of the pivot.
    const auto set = Built({{8, -1, 4, 2}}, 100, 100, 0x10000, 16384);
    // 16384 is a quarter of the 65536 units in a full turn. With y growing downwards, the centre
    // offset (10, 0) becomes (0, 10), while width and height are not swapped.
    ASSERT_EQ(set->Boxes.Count(), 1);
    ExpectBox(set->Boxes[0], {98, 109, 4, 2}); // still upright, centred at (100, 110)
}

TEST(ZtHitset, ZoomScalesSizesAndDistances) {
    const auto set = Built({{8, -1, 4, 2}, {-2, -2, 4, 4}}, 0, 0, 0x20000, 0);
    ASSERT_EQ(set->Boxes.Count(), 2);
    ExpectBox(set->Boxes[0], {16, -2, 8, 4}); // centre 10 -> 20
    ExpectBox(set->Boxes[1], {-4, -4, 8, 8});
    // The scaled boxes span x from -4 to 24 and y from -4 to 4.
    ExpectBox(set->Bounds, {-4, -4, 28, 8});
}

TEST(ZtHitset, EdgeContactIsNoOverlap) {
    const auto a = Built({{0, 0, 10, 10}}, 0, 0);
    struct Row {
        float x, y;
        bool overlaps;
    };
    const Row rows[] = {{10, 0, false}, {-10, 0, false}, {0, 10, false}, {0, -10, false},
                        {9.9f, 0, true}, {0, -9.9f, true}, {10, 10, false}, {5, 5, true}};
    for (const Row& row : rows) {
        const auto b = Built({{0, 0, 10, 10}}, row.x, row.y);
        // Both argument orders are checked because overlap must be symmetric. At x = 10 the edges
        // only touch and fail the strict comparison; at 9.9 they share 0.1 pixel.
        EXPECT_EQ(ZT_HITSET::Overlaps(*a, *b), row.overlaps) << row.x << "," << row.y;
        EXPECT_EQ(ZT_HITSET::Overlaps(*b, *a), row.overlaps) << row.x << "," << row.y;
    }
}

TEST(ZtHitset, BoxesMustMeetNotJustTheirBounds) {
    // Two boxes at opposite corners: the bounds overlap a box in the middle, no box does.
    const auto corners = Built({{0, 0, 4, 4}, {16, 16, 4, 4}}, 0, 0);
    const auto middle = Built({{8, 8, 4, 4}}, 0, 0);
    EXPECT_FALSE(ZT_HITSET::Overlaps(*corners, *middle));
    // This box lies wholly inside the second corner box, so a match must be found beyond the first
    // box of the list.
    EXPECT_TRUE(ZT_HITSET::Overlaps(*corners, *Built({{17, 17, 1, 1}}, 0, 0)));
}

TEST(ZtHitset, EmptyListNeverOverlaps) {
    const auto empty = Built({}, 5, 5);
    // With no boxes the bounds stay inside out, left at 1e5 and right at -1e5, and the position is
    // not added. Such bounds fail an overlap test even against a very large box.
    EXPECT_EQ(empty->Bounds, (QD_SPRITE_BOX{1e5f, 1e5f, -2e5f, -2e5f}));
    const auto everything = Built({{-1e4f, -1e4f, 2e4f, 2e4f}}, 0, 0);
    EXPECT_FALSE(ZT_HITSET::Overlaps(*empty, *everything));
    EXPECT_FALSE(ZT_HITSET::Overlaps(*everything, *empty));
}

TEST(ZtHitset, SquareIgnoresZoomAndAngle) {
    ZT_HITSET set;
    set.BuildSquare(24, 100, 200, 0x30000, 1000);
    ASSERT_EQ(set.Boxes.Count(), 1);
    // 24 is half the side: the square starts at 100 - 24 and 200 - 24 and is 48 wide. A zoom of
    // 3.0 would have made it 144.
    EXPECT_EQ(set.Boxes[0], (QD_SPRITE_BOX{76, 176, 48, 48}));
    EXPECT_EQ(set.Bounds, set.Boxes[0]);
}

TEST(ZtHitset, ManyBoxesGrowPastTheInlineRoomAndClearReturnsToIt) {
    QD_SPRITE_BOXES boxes;
    for (int i = 0; i < 20; ++i) {
        boxes.push_back({static_cast<float>(i * 10), 0, 5, 5});
    }
    auto set = Built(boxes, 0, 0);
    EXPECT_EQ(set->Boxes.Count(), 20);
    // The last box starts at 190 and is 5 wide, so the right edge is 195.
    EXPECT_EQ(set->Bounds, (QD_SPRITE_BOX{0, 0, 195, 5}));
    set->Clear();
    EXPECT_EQ(set->Boxes.Count(), 0);
    EXPECT_TRUE(set->Boxes.IsInline());
}

TEST(ZtHitset, DebugOutlineDrawsFourEdgesPerBox) {
    RecordingDevice device;
    // An empty set must issue no draw call at all, not one with a count of zero.
    ZT_HITSET().DrawDebug(device, 0, 0, 0xFFFF0000u);
    EXPECT_TRUE(device.calls.empty());

    const auto set = Built({{0, 0, 10, 20}}, 0, 0);
    set->DrawDebug(device, 5, 1, 0xFF00FFFFu);
    ASSERT_EQ(device.calls.size(), 1u);
    const RecordedCall& call = device.calls[0];
    EXPECT_EQ(call.kind, -1);
    EXPECT_EQ(call.count, 4);
    EXPECT_EQ(call.blend, ZT_BLEND_TRANSLUCENT);
    EXPECT_EQ(call.texture, nullptr);
    // Left edge first: (5, 1) to (5, 21).
    EXPECT_FLOAT_EQ(call.vertices[0].x, 5);
    EXPECT_FLOAT_EQ(call.vertices[0].y, 1);
    EXPECT_FLOAT_EQ(call.vertices[1].y, 21);
    // Four edges take two vertices each, so index 7 is the last one and shows that the colour
    // reaches the end of the list.
    EXPECT_EQ(call.vertices[7].mul, 0xFF00FFFFu);
}
