/*
 * Tests the layout and the tree of the base component without a desktop. A layout test builds a
 * root, adds children with an align mode and a design rectangle, calls Realign and compares the
 * resulting rectangles. The tree tests cover the two separate relations between components: the
 * owner, which deletes what it owns, and the parent, which only places and lists its children.
 * Realign has to follow each change of a layout property before the results are read.
 */
#include "ruk/component.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace component_test {

using ruk::COMPONENT;
using ruk::RECT;

// A root of 200 x 100 with no frame or bevel, so its client area is the whole rect.
std::unique_ptr<COMPONENT> Root() {
    auto root = std::make_unique<COMPONENT>(nullptr, nullptr);
    root->BevelStyle = 1;
    root->SetBounds(RECT{0, 0, 200, 100});
    // Aligning the root to its own rectangle works out its client area, which Realign then shares
    // among the children.
    root->Align(root->Rect);
    return root;
}

COMPONENT* Child(COMPONENT* parent, hvn::int32 align, RECT design) {
    // The parent is also the owner, so the child is deleted with it and the tests can keep plain
    // pointers.
    auto* c = new COMPONENT(parent, parent);
    c->AlignMode = align;
    c->SetBounds(design);
    return c;
}

TEST(ComponentLayout, AlignedChildrenShareTheClientArea) {
    struct Case {
        hvn::int32 align;
        RECT design;
        RECT expected;
        RECT remaining;
    };
    // Modes 1 to 4 dock the child to the top, bottom, left or right. It keeps its design
    // thickness, fills the other direction and takes its strip from the client area: in mode 4 a
    // width of 40 puts x at 200 - 40 = 160. Mode 5 fills the area without reducing it, and mode 0
    // keeps the design rectangle.
    const Case cases[] = {
        {1, {0, 0, 50, 30}, {0, 0, 200, 30}, {0, 30, 200, 70}},
        {2, {0, 0, 50, 30}, {0, 70, 200, 30}, {0, 0, 200, 70}},
        {3, {0, 0, 40, 30}, {0, 0, 40, 100}, {40, 0, 160, 100}},
        {4, {0, 0, 40, 30}, {160, 0, 40, 100}, {0, 0, 160, 100}},
        {5, {0, 0, 40, 30}, {0, 0, 200, 100}, {0, 0, 200, 100}},
        {0, {5, 6, 40, 30}, {5, 6, 40, 30}, {0, 0, 200, 100}},
    };
    for (const Case& c : cases) {
        auto root = Root();
        COMPONENT* child = Child(root.get(), c.align, c.design);
        root->Realign();
        EXPECT_EQ(child->Rect, c.expected) << "align " << c.align;
        EXPECT_EQ(root->ClientRect, c.remaining) << "align " << c.align;
    }
}

TEST(ComponentLayout, TopThenClient) {
    auto root = Root();
    COMPONENT* top = Child(root.get(), 1, {0, 0, 10, 30});
    COMPONENT* client = Child(root.get(), 5, {0, 0, 10, 10});
    root->Realign();
    EXPECT_EQ(top->Rect, (RECT{0, 0, 200, 30}));
    EXPECT_EQ(client->Rect, (RECT{0, 30, 200, 70}));
    EXPECT_EQ(root->ClientRect, (RECT{0, 30, 200, 70}));
}

TEST(ComponentLayout, MarginsNeverGiveANegativeSize) {
    auto root = Root();
    COMPONENT* child = Child(root.get(), 5, {0, 0, 10, 10});
    // The margins exceed the 200 x 100 client area in both directions, so a plain subtraction
    // would go below zero.
    child->Margins = {150, 150, 80, 80};
    root->Realign();
    EXPECT_EQ(child->Rect.w, 0);
    EXPECT_EQ(child->Rect.h, 0);
}

TEST(ComponentLayout, ClientAreaInsetByFrameAndBevel) {
    struct Case {
        hvn::int32 frameStyle, bevelStyle, bevelWidth;
        RECT client;
    };
    // Frame and bevel insets add up on each side. The frame takes 1, bevel 1 nothing and bevel 3
    // its width. In the fourth case the frame's 1 and the bevel's 6 make 7, leaving 50 - 14 = 36
    // by 40 - 14 = 26.
    const Case cases[] = {
        {0, 1, 2, {0, 0, 50, 40}}, {1, 1, 2, {1, 1, 48, 38}}, {0, 3, 2, {2, 2, 46, 36}},
        {1, 4, 2, {7, 7, 36, 26}}, {0, 5, 1, {3, 3, 44, 34}},
    };
    for (const Case& c : cases) {
        COMPONENT comp(nullptr, nullptr);
        comp.FrameStyle = c.frameStyle;
        comp.BevelStyle = c.bevelStyle;
        comp.BevelWidth = c.bevelWidth;
        comp.SetBounds({0, 0, 50, 40});
        comp.Align(comp.Rect);
        EXPECT_EQ(comp.ClientRect, c.client) << c.frameStyle << " " << c.bevelStyle;
    }
}

TEST(ComponentLayout, HiddenAndDisabledTakesNoRoom) {
    auto root = Root();
    COMPONENT* top = Child(root.get(), 1, {0, 0, 10, 30});
    COMPONENT* client = Child(root.get(), 5, {0, 0, 10, 10});
    top->SetVisible(false, 2);
    root->Realign();
    EXPECT_EQ(client->Rect, (RECT{0, 30, 200, 70})) << "hidden but enabled keeps its room";
    // Only a child that is both hidden and disabled gives up its strip; the client child then
    // grows from 70 back to 100.
    top->SetEnabled(false);
    root->Realign();
    EXPECT_EQ(top->Rect.w, 0);
    EXPECT_EQ(client->Rect, (RECT{0, 0, 200, 100}));
}

TEST(ComponentLayout, ChildOutsideItsParentIsClippedAway) {
    auto root = Root();
    COMPONENT* panel = Child(root.get(), 0, {10, 10, 50, 50});
    COMPONENT* inner = Child(panel, 0, {40, 30, 30, 30});
    root->Realign();
    // The panel's clip is its own rect; the inner child keeps the 10 x 20 that overlap it.
    EXPECT_EQ(inner->ClipRect, (RECT{0, 0, 10, 20}));
    // x 60 lies beyond the panel's width of 50, so nothing overlaps and the clip is empty.
    inner->SetBounds({60, 0, 10, 10});
    panel->Realign();
    EXPECT_EQ(inner->ClipRect.w, 0);
}

TEST(ComponentTree, ZOrderCountsUpFromTheSiblings) {
    COMPONENT root(nullptr, nullptr);
    EXPECT_EQ(root.ZOrder, 0);
    auto* a = new COMPONENT(&root, &root);
    auto* b = new COMPONENT(&root, &root);
    EXPECT_EQ(a->ZOrder, 1);
    EXPECT_EQ(b->ZOrder, 2);
    // Moving a to b's level pushes b one up.
    auto* c = new COMPONENT(&root, &root);
    a->SetZOrder(2);
    EXPECT_EQ(a->ZOrder, 2);
    EXPECT_EQ(b->ZOrder, 2);
    EXPECT_EQ(c->ZOrder, 3);
}

TEST(ComponentTree, DeletingAParentOrphansItsChildren) {
    COMPONENT owner(nullptr, nullptr);
    auto* parent = new COMPONENT(nullptr, nullptr);
    // Owner and parent differ: deleting the parent only cuts the link, and the child lives on
    // until its owner goes.
    auto* child = new COMPONENT(&owner, parent);
    delete parent;
    EXPECT_EQ(child->Parent, nullptr);
    ASSERT_EQ(owner.OwnedObjects.size(), 1u);
    EXPECT_EQ(owner.OwnedObjects[0], child);
}

TEST(ComponentTree, DeletingAnOwnerDeletesWhatItOwns) {
    const hvn::int64 before = ruk::OBJECT::LiveCount();
    {
        auto* owner = new COMPONENT(nullptr, nullptr);
        COMPONENT container(nullptr, nullptr);
        auto* a = new COMPONENT(owner, &container);
        new COMPONENT(a, a);  // owned by a, so it goes with a
        // The four are the owner, the container, a and the component a owns. Deleting the owner
        // takes a and, through it, the nested one, so only the container is left.
        EXPECT_EQ(ruk::OBJECT::LiveCount(), before + 4);
        delete owner;
        // The container never owned a, but a deleted child must still leave its parent's list.
        EXPECT_TRUE(container.Children.empty());
        EXPECT_EQ(ruk::OBJECT::LiveCount(), before + 1);
    }
    EXPECT_EQ(ruk::OBJECT::LiveCount(), before);
}

TEST(ComponentTree, InsertChildMovesToTheFront) {
    COMPONENT a(nullptr, nullptr), b(nullptr, nullptr);
    auto* x = new COMPONENT(&a, &a);
    auto* y = new COMPONENT(&a, &b);
    // The move also takes x out of its old parent's list, so it is never listed under both, and
    // puts it ahead of y.
    COMPONENT::InsertChild(&b, x);
    EXPECT_TRUE(a.Children.empty());
    ASSERT_EQ(b.Children.size(), 2u);
    EXPECT_EQ(b.Children[0], x);
    EXPECT_EQ(b.Children[1], y);
    EXPECT_TRUE(COMPONENT::IsDescendant(&b, x));
    EXPECT_FALSE(COMPONENT::IsDescendant(&a, x));
}

TEST(ComponentTree, ColorSchemeGoesToTheColourProperties) {
    // The test sets no colours itself, so the values checked here must be in place once the
    // constructor is done.
    COMPONENT c(nullptr, nullptr);
    EXPECT_EQ(c.FrameColor, hvn::Color(10, 10, 10));
    EXPECT_EQ(c.ShadowColor, hvn::Color(0, 0, 0, 128));
    EXPECT_EQ(c.FaceColors[1], hvn::Color(230, 230, 230));
    EXPECT_EQ(c.PressedColors[2], hvn::Color(200, 180, 190));
    EXPECT_EQ(c.TextColor, hvn::Color(5, 5, 5));
    EXPECT_EQ(c.DisabledTextColor, hvn::Color(128, 128, 128));
}

} // namespace component_test
