// Drawing a runtime object: its sprite request, the tree walks with its children, the batched
// draw, the shadow, the placeholder of a sprite-less character, its capture quad and caption.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "QD/qd_font.hpp"
#include "QD/qd_game_arith.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_script.hpp"
#include "QD/qd_sprite.hpp"
#include "QD/qd_stage.hpp"
#include "QD/qd_texture.hpp"
#include "QD/runtime/zt_caption.hpp"
#include "QD/runtime/zt_device.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_jointset.hpp"
#include "QD/runtime/zt_object.hpp"
#include "QD/runtime/zt_object_eff.hpp"
#include "QD/interpreter/zt_script_support.hpp"
#include "QD/runtime/zt_sprite_param.hpp"
#include "QD/runtime/zt_text_param.hpp"
#include "framework/core/values/int_arith.hpp"

namespace {

// Both colours are opaque ARGB words handed straight to the placeholder's vertices.
constexpr std::uint32_t kPlaceholderRed = 0xFFFF0000u;
constexpr std::uint32_t kPlaceholderGreen = 0xFF00FF00u;
// Measured from the centre, so the square is 32 pixels wide at a zoom of 0x10000.
constexpr float kPlaceholderHalf = 16.0f;

// Which children a walk takes: those drawn behind the parent, or those drawn over it. A child at
// priority 0 is drawn once, over its parent.
bool Behind(std::int32_t priority) { return priority < 0; }

// A tree walk without recursion: a chain of parents is as long as the data makes it. Each object
// draws its children behind it (each with its own subtree), itself, then its children over it.
// A child first takes what `inherit` passes down from its parent; `skip` leaves out an object
// with its whole subtree.
template <class Inherit, class Skip, class Self>
void WalkTree(ZT_OBJECT& root, Inherit&& inherit, Skip&& skip, Self&& drawSelf) {
    // The loop below tests children only, so the root has to be tested here.
    if (skip(root)) {
        return;
    }
    // An object without children is drawn at once, which spares the allocation of the level stack.
    if (root.Children.Empty()) {
        drawSelf(root);
        return;
    }
    using Node = decltype(root.Children.First());
    // One object on the path from the root to the current point, with the place where its own
    // child list is to be resumed. The stored node outlives the drawing of whole subtrees, so
    // nothing called from the walk may remove nodes from these lists.
    struct Level {
        ZT_OBJECT* object;
        Node next; // the next child to look at in this pass
        bool front; // the pass over the object (after drawing it), else the one behind
    };
    std::vector<Level> levels{{&root, root.Children.First(), false}};
    while (!levels.empty()) {
        Level& top = levels.back();
        ZT_OBJECT& parent = *top.object;
        // Passes over empty entries and children that belong to the other pass. With priorities
        // -2, 0 and 5, the first pass stops at -2 only and the second at 0 and 5; within a pass
        // the list order is kept.
        while (top.next != parent.Children.End() &&
               (top.next->value == nullptr || Behind(top.next->key) == top.front)) {
            top.next = top.next->next;
        }
        if (top.next != parent.Children.End()) {
            ZT_OBJECT& child = *top.next->value;
            // Must advance before the push below: push_back may move the levels, after which top
            // no longer refers to anything valid.
            top.next = top.next->next;
            // The child takes its parent's values before its own children are reached, so they
            // travel down level by level. A child that is then skipped has still received them.
            inherit(parent, child);
            if (!skip(child)) {
                levels.push_back({&child, child.Children.First(), false});
            }
        } else if (!top.front) {
            // The behind pass is used up, so the object itself is drawn and the same list is read
            // again from its start for the children over it.
            drawSelf(parent);
            top.front = true;
            top.next = parent.Children.First();
        } else {
            // Both passes are done; the level below goes on with the sibling after this object.
            levels.pop_back();
        }
    }
}

bool Suspended(const ZT_OBJECT& o) { return (o.State & ZT_STATE_SUSPENDED) != 0; }

// Overwrites the child's own depths. As each parent is written before its children, the whole tree
// ends up at the root's Depth and ShadowDepth, and the priorities decide only the order of the
// draw calls.
void InheritDepths(const ZT_OBJECT& parent, ZT_OBJECT& child) {
    child.Depth = parent.Depth;
    child.ShadowDepth = parent.ShadowDepth;
}

} // namespace

std::uint32_t ZT_ColourWord(const ZT_COLOR4& bgra) noexcept {
    std::uint32_t word = 0;
    // Blue, green, red, alpha land in bytes 0 to 3.
    for (std::size_t i = 0; i < 4; ++i) {
        // The clamp keeps a factor above 1 from spilling into the next byte. Blue 0 with green,
        // red and alpha at 1 or more gives 0xFFFFFF00.
        word |= static_cast<std::uint32_t>(QD_FloatToInt(std::clamp(bgra[i], 0.0f, 1.0f) * 255.0f)) << (8 * i);
    }
    return word;
}

// The pattern index is 0-based with -1 for nothing. PatternCode 5 gives index 4; a negative code
// means an animation runs, so the index comes from Pattern, where 7 gives 6; code 0 gives -1.
ZT_SPRITE_PARAM ZT_OBJECT::SpriteRequest() const noexcept {
    ZT_SPRITE_PARAM r;
    r.sprite = CurrentSprite();
    // A pattern of INT32_MIN from the data wraps to INT32_MAX: past every sheet, no pattern.
    r.patternIndex = PatternCode > 0 ? PatternCode - 1 : (PatternCode < 0 ? hvn::detail::WrapSub(Pattern, 1) : -1);
    // Positions from the data (a placement at infinity) may be far out of range or not a number.
    r.x = hvn::detail::TruncToInt32(World.Pos.x);
    r.y = hvn::detail::TruncToInt32(World.Pos.y);
    // Position and follow offset are each cut to whole pixels before the subtraction: 100.7 less
    // 20.9 gives 100 - 20 = 80, where subtracting first would give 79. The wrapping subtraction
    // keeps extreme positions from overflowing a signed integer.
    if ((Attrib & ZT_ATTR_OUTSIDE_GAME) == 0) {
        r.x = hvn::detail::WrapSub(r.x, hvn::detail::TruncToInt32(Game->area.followX));
        r.y = hvn::detail::WrapSub(r.y, hvn::detail::TruncToInt32(Game->area.followY));
    } else if (Game->area.movedRegion && Game->area.objectsFollow) {
        // An object outside the game area ignores the follow offset and shifts only with a moved
        // region, when both flags ask for it.
        r.x += Game->area.regionMoveX;
        r.y += Game->area.regionMoveY;
    }
    r.depth = Depth;
    r.angle = World.Angle;
    r.zoom = World.Zoom;
    r.blend = Blend;
    r.filter = Filter;
    r.addressMode = AddressMode;
    r.mul = ZT_ColourWord(World.Mul);
    r.offset = ZT_ColourWord(World.Add);
    return r;
}

void ZT_OBJECT::DrawTree(ZT_DEVICE& device) {
    WalkTree(*this, InheritDepths, Suspended, [&](ZT_OBJECT& o) { o.Draw(device); });
}

// An object that casts no shadow does not end the walk: DrawShadow returns for that object alone
// and its children still get their turn. Only suspension cuts off a subtree.
void ZT_OBJECT::DrawShadowTree(ZT_DEVICE& device) {
    WalkTree(*this, InheritDepths, Suspended, [&](ZT_OBJECT& o) { o.DrawShadow(device); });
}

void ZT_OBJECT::DrawHitTree(ZT_DEVICE& device) {
    // Passes nothing down and skips nothing, so the boxes of suspended objects are shown too and
    // no depth is changed by this view. The negated follow offset brings the boxes from world to
    // screen positions.
    WalkTree(
        *this, [](const ZT_OBJECT&, ZT_OBJECT&) {}, [](const ZT_OBJECT&) { return false; },
        [&](ZT_OBJECT& o) {
            o.AttackSet.DrawDebug(device, -o.Game->area.followX, -o.Game->area.followY, 0xFFFF0000u);
            o.DefenceSet.DrawDebug(device, -o.Game->area.followX, -o.Game->area.followY, 0xFF00FFFFu);
        });
}

void ZT_OBJECT::DrawPlaceholder(ZT_DEVICE& device, const ZT_SPRITE_PARAM& r, std::uint32_t colour) const {
    float c = 0.0f;
    float s = 0.0f;
    // Angle and zoom both go into c and s, so each corner is turned and scaled in a single step.
    ZT_RotationOf(r.angle, r.zoom, c, s);
    // Brings the depth to the 0 to 1 range of the vertex: 65535 becomes 1.0.
    const float z = r.depth / 65535.0f;
    const float h = kPlaceholderHalf;
    auto corner = [&](float px, float py) {
        return ZT_VERTEX{c * px - s * py + static_cast<float>(r.x), s * px + c * py + static_cast<float>(r.y), z, 1.0f,
                         colour, 0, 0.0f, 0.0f};
    };
    // Strip order, left pair then right pair, which makes two triangles from four corners.
    const ZT_VERTEX quad[4] = {corner(-h, -h), corner(-h, h), corner(h, -h), corner(h, h)};
    device.texture = nullptr;
    device.DrawPrimitives(ZT_PRIM_STRIP, 2, quad);
}

void ZT_OBJECT::Draw(ZT_DEVICE& device) {
    // Caption and SpriteRequest rely on this test: both are reached from here with Def known to be
    // set.
    if (Def == nullptr || (Attrib & ZT_ATTR_HIDDEN) != 0) {
        return;
    }
    ZT_SPRITE_PARAM r = SpriteRequest();
    if (Def->sprites.Count() == 0 || r.sprite == nullptr) {
        // Green: a pattern asked of a sprite index past the list; red: no sprite at all.
        const bool green = PatternCode != 0 && SpriteIndex >= Def->sprites.Count();
        DrawPlaceholder(device, r, green ? kPlaceholderGreen : kPlaceholderRed);
    } else if ((State & ZT_STATE_EFFECT) != 0 && Effects.Count() > 0) {
        // The grid drawing reads Effects[0] without a test, hence the count in the condition
        // above.
        ZT_DrawEffectGrid(device, *this, r);
    } else {
        r.Draw(device);
    }
    if ((Attrib & ZT_ATTR_JOINTS) != 0 && Joints != nullptr) {
        Joints->Draw(device, r, {Game->area.followX, Game->area.followY});
    }
    // Without a positive size on both axes the capture would have no area to draw.
    if (Capture != nullptr && Capture->SIZEX > 0.0f && Capture->SIZEY > 0.0f) {
        DrawCapture(device, r);
    }
    DrawCaption(device, r);
}

void ZT_OBJECT::DrawCapture(ZT_DEVICE& device, const ZT_SPRITE_PARAM& r) const {
    float c = 0.0f;
    float s = 0.0f;
    // The centre comes from the world position, not from r, so the follow offset is not taken off
    // here. Colours still come from the request.
    ZT_RotationOf(World.Angle, World.Zoom, c, s);
    const float hw = Capture->SIZEX / 2.0f;
    const float hh = Capture->SIZEY / 2.0f;
    const float px = static_cast<float>(hvn::detail::TruncToInt32(World.Pos.x));
    const float py = static_cast<float>(hvn::detail::TruncToInt32(World.Pos.y));
    // A fixed depth of 1 on the 65535 scale, whatever the object's own Depth is.
    const float z = 1.0f / 65535.0f;
    auto corner = [&](float x, float y, float u, float v) {
        return ZT_VERTEX{px + x * c - y * s, py + x * s + y * c, z, 1.0f, r.mul, r.offset, u, v};
    };
    const ZT_VERTEX quad[4] = {corner(-hw, -hh, 0, 0), corner(-hw, hh, 0, 1), corner(hw, -hh, 1, 0),
                               corner(hw, hh, 1, 1)};
    ZT_SetDrawStates(device, Blend, Filter, AddressMode, Capture.get());
    device.DrawPrimitives(ZT_PRIM_STRIP, 2, quad);
}

std::optional<ZT_CAPTION> ZT_OBJECT::Caption() const {
    ZT_CAPTION caption;
    std::array<std::int32_t, 3> values{};
    if (StringCell != nullptr) {
        // The cell packs its settings: the low byte of p[0] shows the caption, the next byte
        // centres it, and the upper half is the first source. A p[0] of 0x00050101 means shown,
        // centred, source 5. A cell that says hidden ends the matter; the character's own settings
        // are not tried.
        const std::int32_t* p = StringCell->PARAM;
        if ((p[0] & 0xFF) == 0) {
            return std::nullopt;
        }
        caption.centre = ((p[0] >> 8) & 0xFF) != 0;
        const std::int32_t sources[3] = {ZT_High16(p[0]), ZT_Low16(p[1]), ZT_High16(p[1])};
        const std::int32_t options[3] = {ZT_Low16(p[2]), ZT_High16(p[2]), ZT_Low16(p[3])};
        for (std::size_t i = 0; i < values.size(); ++i) {
            values[i] = CaptionValue(sources[i], options[i]);
        }
        // The link pass put the font's reference over PARAM006.
        caption.font = dynamic_cast<const QD_FONT*>(StringCell->ParamRef(6));
        // The upper half of p[3] is the number of the text in the script. When no text is found
        // the caption is still returned, with an empty string.
        const std::string* format = StringScript != nullptr ? StringScript->Text(ZT_High16(p[3])) : nullptr;
        caption.text = format != nullptr ? ZT_FormatCaption(*format, values) : std::string();
    } else {
        // Def is read without a test here, so a caller must make sure it is set whenever
        // StringCell is null.
        if (!Def->STRENABLED) {
            return std::nullopt;
        }
        caption.centre = Def->STRCENTER;
        for (std::size_t i = 0; i < values.size(); ++i) {
            values[i] = CaptionValue(Def->STRWORK[i], Def->STROPT[i]);
        }
        caption.font = Def->font;
        caption.text = ZT_FormatCaption(Def->STRING, values);
    }
    // Reached also when the cell's reference is not a font, since the cast then gives null. With
    // no system font either, there is no caption.
    if (caption.font == nullptr) {
        caption.font = Game->hud.systemFont;
    }
    if (caption.font == nullptr) {
        return std::nullopt;
    }
    return caption;
}

void ZT_OBJECT::DrawCaption(ZT_DEVICE& device, const ZT_SPRITE_PARAM& r) const {
    const std::optional<ZT_CAPTION> caption = Caption();
    if (!caption) {
        return;
    }
    ZT_TEXT_PARAM t;
    t.font = caption->font;
    t.x = static_cast<float>(r.x);
    t.y = static_cast<float>(r.y);
    t.depth = r.depth;
    t.angle = r.angle;
    t.zoom = r.zoom;
    t.blend = r.blend;
    t.filter = r.filter;
    t.addressMode = r.addressMode;
    t.centre = caption->centre;
    t.mul = r.mul;
    t.offset = r.offset;
    // The finished text goes in as an argument, so a percent sign within it is not read as a
    // format again.
    t.Draw(device, "%s", caption->text.c_str());
}

std::int32_t ZT_OBJECT::CaptionValue(std::int32_t source, std::int32_t option) const noexcept {
    // The option counts only for the two table sources, as an index; outside the table it yields
    // 0. For other sources it is ignored and the source is itself a script word number.
    const bool inTable = option >= 0 && option < ZT_GAME::kSystemWords;
    if (source == QD_OBJECT::kStrWorkGlobal0) {
        return inTable ? Game->vars.systemData[static_cast<std::size_t>(option)] : 0;
    }
    if (source == QD_OBJECT::kStrWorkGlobal0 + 1) {
        return inTable ? Game->vars.reservedData[static_cast<std::size_t>(option)] : 0;
    }
    return ScriptWord(source);
}

std::int32_t ZT_OBJECT::ScriptWord(std::int32_t n) const noexcept {
    if (n < 0 || n >= ZT_kScriptWords) {
        return 0;
    }
    std::int32_t value = 0;
    // Copies raw bits, so a float word comes back as its pattern: 1.0 reads as 1065353216. Word 90
    // is World.Pos.x and word 91, the last, World.Pos.y. Reordering the fields from LocalVars
    // onward changes what existing word numbers mean.
    const auto* base = reinterpret_cast<const unsigned char*>(this) + offsetof(ZT_OBJECT_HEAD, LocalVars);
    std::memcpy(&value, base + static_cast<std::size_t>(n) * sizeof value, sizeof value);
    return value;
}

void ZT_OBJECT::DrawBatched(ZT_DEVICE& device) {
    // No tree walk comes before this call, so suspension is tested here. Only the plain sprite is
    // drawn: no children, placeholder, effects, joints, capture or caption.
    if ((State & ZT_STATE_SUSPENDED) != 0 || (Attrib & ZT_ATTR_HIDDEN) != 0 || Def == nullptr) {
        return;
    }
    ZT_SPRITE_PARAM r = SpriteRequest();
    if (r.sprite == nullptr) {
        return;
    }
    r.DrawBatched(device);
}

void ZT_OBJECT::DrawShadow(ZT_DEVICE& device) {
    if ((Attrib & ZT_ATTR_HIDDEN) != 0 || Def == nullptr || (Attrib & ZT_ATTR_SHADOW) == 0) {
        return;
    }
    const QD_STAGE* stage = Game->stage.current;
    if (stage == nullptr || !stage->SHADOWED) {
        return;
    }
    ZT_SPRITE_PARAM r = SpriteRequest();
    if (r.sprite == nullptr) {
        return;
    }
    // Replaces the request's position altogether, so the follow offset has to be taken off again
    // below.
    r.x = hvn::detail::TruncToInt32(static_cast<float>(stage->SHADOWPOSX) + ShadowPos.x);
    r.y = hvn::detail::TruncToInt32(static_cast<float>(stage->SHADOWPOSY) + ShadowPos.y);
    if ((Attrib & ZT_ATTR_OUTSIDE_GAME) == 0) {
        r.x -= hvn::detail::TruncToInt32(Game->area.followX);
        r.y -= hvn::detail::TruncToInt32(Game->area.followY);
    }
    r.depth = ShadowDepth;
    // SHADOWSCALE is a percentage: a zoom of 0x10000 at 50 gives 65536 * 50 / 100 = 32768, half
    // size.
    r.zoom = QD_Div(hvn::detail::WrapMul(r.zoom, stage->SHADOWSCALE), 100); // in 32 bits
    r.blend = ZT_BLEND_TRANSLUCENT;
    // Only the alpha byte is filled, so the colour factors are 0 and the sprite becomes a black
    // shape; an alpha of 128 gives 0x80000000. The zero offset adds no colour back.
    r.mul = static_cast<std::uint32_t>(std::clamp(stage->SHADOWALPHA, 0, 255)) << 24;
    r.offset = 0;
    r.Draw(device);
}
