#pragma once
// Crafted copies of the demo whose values make the game's integers wrap, its float-to-int
// conversions leave the int range, or its chains of objects run as deep as the pools: each must
// play with the platform's results under the sanitizers, not stop them.
#include <cstdint>
#include <limits>
#include <vector>

#include "QD/qd_layout.hpp"
#include "QD/qd_layout_ranking.hpp"
#include "QD/qd_player.hpp"
#include "QD/qd_scroll.hpp"
#include "tests/support/hostile_demo.hpp"

namespace hvn::test {

inline constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();

// A cell that waits until done; with CTRL "Nop" it halts its task.
inline QD_LOGIC Waiting(QD_LOGIC cell) {
    cell.WAIT = 1;
    return cell;
}

// A character of a new script whose task runs `cells` from its gate each frame, or once when
// `halt`; never removed, placed on the title and the first stage at (x, y).
inline QD_OBJECT& Actor(QD_PROJECT& project, std::vector<QD_LOGIC> cells, bool halt = false, std::int32_t x = 192,
                        std::int32_t y = 200) {
    auto* sprite = project.FindMngAs<QD_SPRITE>(demogame::guid::SPR_MAIN);
    auto* script = static_cast<QD_SCRIPT*>(project.CreateMng(QD_KIND_SCRIPT));
    cells.push_back(halt ? Waiting(ScriptCell(3, 0)) : FrameWait());
    WriteColumn(script->sheets[0], cells);
    auto* actor = static_cast<QD_OBJECT*>(project.CreateMng(QD_KIND_OBJECT));
    actor->role = QD_OBJKIND_OBSTACLE;
    actor->ATTRIB = 1u << 7; // never removed
    actor->PARAM[0] = 1;
    actor->PARAM[1] = 1000;
    actor->sprites.Add(QD_GUIDREF{sprite->GUID, sprite});
    actor->scripts.Add(QD_GUIDREF{script->GUID, script});
    PlaceOnTitleAndFirstStage(project, actor->GUID, x, y);
    return *actor;
}

// VAR "Math": local variable 0 = value; VAR "Local": item `item` written from it.
inline QD_LOGIC SetVar0(std::int32_t value) {
    return ScriptCell(10, 2, {{0, 0}, {1, 1}, {2, value}, {5, 0}, {6, 1}, {7, 0}});
}
inline QD_LOGIC WriteLocal(std::int32_t item) { return ScriptCell(10, 1, {{0, item}, {2, 0}, {3, 1}}); }

// CTRL "Display": the play region moved to (x, 10), the characters outside the game with it.
inline QD_LOGIC MoveRegion(std::int32_t x) { return ScriptCell(3, 21, {{0, 0x01000100}, {2, Pack(x, 10)}}); }

// Joints from the character at angles and distances of INT_MAX.
inline void JointsOfTheLargestAngleAndDistance(QD_PROJECT& project) {
    QD_OBJECT& o = Actor(project, {});
    o.ATTRIB |= 1u << 4; // joints
    o.BORN.CONTROL = QD_OBJECT_BORN::kForward;
    QD_OBJECT_JOINT joint;
    joint.MINANGLE = kIntMax;
    joint.MINDIS = kIntMax;
    o.BORN.joints.assign(3, joint);
}

// A child whose own angle (VAR "Local" item 28) is INT_MAX under a parent turned by 1000.
inline void ChildAngleOfIntMax(QD_PROJECT& project) {
    QD_OBJECT& child = Actor(project, {SetVar0(kIntMax), WriteLocal(28)});
    Actor(project, {SetVar0(1000), WriteLocal(28), ScriptCell(5, 3, {{1, child.GUID}})}, true);
}

// A character outside the game at the far right, which follows the play region's moves.
inline void FarObjectFollowsTheRegion(QD_PROJECT& project) {
    QD_OBJECT& far = Actor(project, {MoveRegion(40), FrameWait(), MoveRegion(80)}, false, kIntMax, 200);
    far.ATTRIB |= 1u << 5; // outside the game
}

// Every layout's main region at x = INT_MIN, and the region moved by a script.
inline void LayoutRectOfIntMin(QD_PROJECT& project) {
    for (QD_MNG* mng : project.managers) {
        auto* layout = QD_MngCast<QD_LAYOUT>(mng);
        if (layout == nullptr) {
            continue;
        }
        for (QD_LAYOUT_PARTS* part : layout->Parts()) {
            if (part != nullptr && part->type == QD_PART_MAIN) {
                part->RECTX = kIntMin;
            }
        }
    }
    Actor(project, {MoveRegion(40)});
}

// Map tips of 2^28 pixels under freely scrolling main layers.
inline void MapTipsOfAQuarterGigapixel(QD_PROJECT& project) {
    for (const std::int32_t map : {demogame::guid::MAP_SEA, demogame::guid::MAP_FORT}) {
        QD_SCROLL& scroll = *project.FindMngAs<QD_SCROLL>(map);
        scroll.TIPSIZEX = 1 << 28;
        scroll.TIPSIZEY = 1 << 28;
    }
    for (const std::int32_t stage : {demogame::guid::ST_TITLE, demogame::guid::ST_STAGE1}) {
        project.FindMngAs<QD_STAGE>(stage)->MainLayer()->FREEX = true;
    }
}

// SCORE "Conditions" watching the child slot INT_MIN.
inline void WatchedSlotOfIntMin(QD_PROJECT& project) { Actor(project, {ScriptCell(9, 2, {{0, 5}, {4, kIntMin}})}); }

// A sound effect and music faded over INT_MIN frames, each waited for.
inline void FadeFramesOfIntMin(QD_PROJECT& project) {
    Actor(project, {Waiting(ScriptCell(7, 0, {{0, demogame::guid::SE_SHOT}, {3, kIntMin}}))});
    Actor(project, {Waiting(ScriptCell(7, 1, {{0, demogame::guid::BGM_TITLE}, {3, kIntMin}, {4, 1}}))});
}

// DRAW "Fade" of the main region to 255 over -1 frames, from the current value, every frame.
inline void FadeOfNegativeLength(QD_PROJECT& project) {
    Actor(project, {ScriptCell(6, 7, {{2, Pack(255, -1)}, {3, 1}})});
}

// The title shows the ranking table, `rows` rows a page, `spacing` pixels apart, and a script
// pages it back every frame (CTRL "Various" 11).
inline ProjectChange RankingOf(std::int32_t rows, std::int32_t spacing) {
    return [rows, spacing](QD_PROJECT& project) {
        auto* ranking = project.FindMngAs<QD_LAYOUT>(demogame::guid::LY_RANKING);
        for (QD_LAYOUT_PARTS* part : ranking->Parts()) {
            if (auto* table = dynamic_cast<QD_LAYOUT_RANKING*>(part)) {
                table->DISPNUM = rows;
                table->LINESPACE = spacing;
            }
        }
        project.FindMngAs<QD_STAGE>(demogame::guid::ST_TITLE)->LAYOUT = {demogame::guid::LY_RANKING, nullptr};
        Actor(project, {ScriptCell(3, 18, {{0, 11}})});
    };
}

// Characters each of which is the joint segment of the one before, `kinds` of them in turn (one
// in each pool when two), made until the pools are full: one parent chain as long as the pools.
// They start outside the play area, so they are removed, the chain freed from its head.
inline ProjectChange SegmentChain(std::int32_t kinds) {
    return [kinds](QD_PROJECT& project) {
        project.MAXNORMAL = 10000;
        project.MAXCRITICAL = 10000;
        std::vector<QD_OBJECT*> chain;
        for (std::int32_t k = 0; k < kinds; ++k) {
            QD_OBJECT& o = Actor(project, {}, false, -1000, 200);
            o.ATTRIB = (1u << 4) | (k % 2 == 1 ? 1u << 21 : 0u); // joints, and the other pool
            o.BORN.CONTROL = QD_OBJECT_BORN::kForward;
            o.BORN.joints.resize(1);
            chain.push_back(&o);
        }
        for (std::size_t k = 0; k < chain.size(); ++k) {
            chain[k]->BORN.joints[0].OBJECTGUID = chain[(k + 1) % chain.size()]->GUID;
        }
        // Placed once, the first of the chain.
        for (std::size_t k = 1; k < chain.size(); ++k) {
            for (const std::int32_t stage : {demogame::guid::ST_TITLE, demogame::guid::ST_STAGE1}) {
                auto& places = project.FindMngAs<QD_STAGE>(stage)->places;
                std::erase_if(places, [&](const auto& p) { return p->OBJECTGUID.GUID == chain[k]->GUID; });
            }
        }
    };
}

// The ship with one option, held at a placement turned by INT_MAX degrees.
inline void OptionPlacementAngleOfIntMax(QD_PROJECT& project) {
    auto* sprite = project.FindMngAs<QD_SPRITE>(demogame::guid::SPR_MAIN);
    auto* option = static_cast<QD_OBJECT*>(project.CreateMng(QD_KIND_OBJECT));
    option->ATTRIB = 1u << 7; // never removed
    option->PARAM[0] = 1;
    option->PARAM[1] = 1000;
    option->sprites.Add(QD_GUIDREF{sprite->GUID, sprite});
    QD_PLAYER& ship = *project.FindMngAs<QD_PLAYER>(demogame::guid::PL_FIGHTER);
    ship.MAXOPTION = 1;
    ship.INITOPTION = 1;
    QD_PLAYER_OPTION& slot = ship.options[0];
    slot.OBJECTGUID0 = {option->GUID, nullptr};
    slot.TYPE = 0; // held at its placement
    slot.DIR = 0;  // at the placement's angle
    slot.placements[0].angle = kIntMax;
}

// The vulcan's shots swing from INT_MAX degrees to INT_MIN.
inline void SwingAnglesOfIntMax(QD_PROJECT& project) {
    QD_PLAYER& ship = *project.FindMngAs<QD_PLAYER>(demogame::guid::PL_FIGHTER);
    for (auto& shot : ship.weapons.front()->shots) {
        shot->SWING = 4;
        shot->SWINGS = kIntMax;
        shot->SWINGE = kIntMin;
        shot->SWINGTIME = 60;
    }
}

// The ranking's font measured by a first glyph 10^30 pixels tall (its row cursor's height).
inline void RankingFontOfAHugeGlyph(QD_PROJECT& project) {
    project.FindMngAs<QD_SPRITE>(demogame::guid::SPR_FONT)->patterns.front().RH = 1.0e30f;
    RankingOf(10, 30)(project);
}

// Game values that stopped the sanitizer builds, one archive for each kind of site.
inline std::vector<HostileDemo> ArithmeticHostileDemos() {
    return {
        {"joint_angles_and_distances_of_int_max", JointsOfTheLargestAngleAndDistance, {}},
        {"child_angle_of_int_max", ChildAngleOfIntMax, {}},
        {"far_object_follows_the_region", FarObjectFollowsTheRegion, {}},
        {"layout_rect_of_int_min", LayoutRectOfIntMin, {}},
        {"map_tips_of_a_quarter_gigapixel", MapTipsOfAQuarterGigapixel, {}},
        {"watched_slot_of_int_min", WatchedSlotOfIntMin, {}},
        {"fade_frames_of_int_min", FadeFramesOfIntMin, {}},
        {"fade_of_negative_length", FadeOfNegativeLength, {}},
        {"ranking_paged_by_int_min", RankingOf(kIntMin, 30), {}},
        {"ranking_lines_int_max_apart", RankingOf(10, kIntMax), {}},
        {"joint_segment_is_its_own_character", SegmentChain(1), {}},
        {"parent_chain_through_both_pools", SegmentChain(2), {}},
        {"option_placement_angle_of_int_max", OptionPlacementAngleOfIntMax, {}},
        {"shot_swing_angles_of_int_max", SwingAnglesOfIntMax, {}},
        {"ranking_font_of_a_huge_glyph", RankingFontOfAHugeGlyph, {}},
    };
}

} // namespace hvn::test
