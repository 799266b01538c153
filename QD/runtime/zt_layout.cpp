// HUD layout instances: building the parts and the per-step update (sprites, gauges, the ranking
// table's browsing and the name entry).
#include "QD/runtime/zt_layout.hpp"

#include <algorithm>

#include "QD/qd_font.hpp"
#include "QD/qd_layout.hpp"
#include "QD/qd_layout_ranking.hpp"
#include "QD/qd_layout_sprite.hpp"
#include "QD/qd_layout_text.hpp"
#include "QD/qd_player.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_read_bounded.hpp"
#include "QD/qd_sound.hpp"
#include "QD/qd_sprite.hpp"
#include "QD/qd_stage.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_host.hpp"
#include "QD/runtime/zt_player.hpp"

namespace {

constexpr char kSpace = ' ';
constexpr char kFormatPercent = '%';

// v brought into 0..count - 1, wrapping round.
std::int32_t Wrap(std::int32_t v, std::int32_t count) { return count > 0 ? ((v % count) + count) % count : 0; }

} // namespace

// A specialised part needs both the type code and the actual class to match, because the sprite
// and gauge updates later cast the definition without checking. Anything else, rankings included,
// becomes a plain part.
ZT_LAYOUT::ZT_LAYOUT(ZT_GAME& owner, const QD_LAYOUT& definition) : game(&owner), def(&definition) {
    for (const QD_LAYOUT_PARTS* p : definition.Parts()) {
        std::unique_ptr<ZT_LAYOUT_PARTS> part;
        if (p->type == QD_PART_SPRITE && dynamic_cast<const QD_LAYOUT_SPRITE*>(p) != nullptr) {
            part = std::make_unique<ZT_LAYOUT_SPRITE>(*this, *p);
        } else if (p->type == QD_PART_GAUGE && dynamic_cast<const QD_LAYOUT_GAUGE*>(p) != nullptr) {
            part = std::make_unique<ZT_LAYOUT_GAUGE>(*this, *p);
        } else if (p->type == QD_PART_TEXT && dynamic_cast<const QD_LAYOUT_TEXT*>(p) != nullptr) {
            part = std::make_unique<ZT_LAYOUT_TEXT>(*this, *p);
        } else {
            part = std::make_unique<ZT_LAYOUT_PARTS>(*this, *p);
        }
        part->type = p->type;
        part->Init();
        parts.push_back(std::move(part));
    }
}

// Null when there are no players, so callers must test the result.
ZT_PLAYER* ZT_LAYOUT::FirstPlayer() const noexcept {
    return game->lists.players.Count() > 0 ? game->lists.players[0] : nullptr;
}

void ZT_LAYOUT::PartPosition(const QD_LAYOUT_PARTS& p, std::int32_t& x, std::int32_t& y) const noexcept {
    x = p.RECTX;
    y = p.RECTY;
    if (game->area.movedRegion && game->area.offsetFlag) {
        // A part's corner is the data's, anywhere in the int32 range.
        x = QD_Saturated(std::int64_t{x} + game->area.regionOffsetX);
        y = QD_Saturated(std::int64_t{y} + game->area.regionOffsetY);
    }
}

std::int32_t ZT_LAYOUT::RankingTypes() const noexcept {
    // One table per player character, ten at most, when the method is 0; otherwise a single shared
    // table. With no players the count is 0.
    return game->project->RANKINGMETHOD == 0 ? std::min(game->project->players.Count(), 10) : 1;
}

std::int32_t ZT_LAYOUT::RankingType() const noexcept {
    if (game->project->RANKINGMETHOD != 0) {
        return 0;
    }
    // The inner max keeps the upper bound from falling to -1 when there are no tables. With ten
    // tables, a selected player of 12 uses table 9.
    return std::clamp(game->stage.selectedPlayer, 0, std::max(0, RankingTypes() - 1));
}

void ZT_LAYOUT::Update() {
    if (!active || def == nullptr) {
        return;
    }
    // The step that brings the countdown to 0 closes name entry and returns before any part is
    // updated, so the highlight keeps its last value for that step.
    if (game->hud.countdown > 0) {
        --game->hud.countdown;
        if (game->hud.countdown == 0) {
            game->hud.nameEntry = false;
            return;
        }
    }
    // Cleared each step and set again by a ranking part, so a layout without one leaves nothing
    // highlighted.
    game->hud.highlight = -1;
    for (auto& part : parts) {
        if (part->type == QD_PART_SPRITE || part->type == QD_PART_GAUGE) {
            part->Update();
        } else if (part->type == QD_PART_RANKING) {
            // The definition's ranking keeps the cursor row and page start between steps.
            if (auto* ranking = const_cast<QD_LAYOUT_RANKING*>(dynamic_cast<const QD_LAYOUT_RANKING*>(part->part))) {
                UpdateRanking(*ranking);
            }
        }
    }
}

// Has two modes: during name entry the row stays put and the input goes to the letters; otherwise
// keys and script commands drive the same paging, row and table helpers.
void ZT_LAYOUT::UpdateRanking(QD_LAYOUT_RANKING& r) {
    const std::int32_t types = RankingTypes();
    std::int32_t& row = r.highlightedRow;
    std::int32_t& page = r.firstShown;
    const std::int32_t rows = std::max(r.DISPNUM, 1);
    const std::int32_t all = std::clamp(r.ALLNUM, 0, 100);
    // Going back from the start lands on the last full page: with 25 entries shown 10 at a time,
    // page 0 goes to 15.
    auto pageBack = [&] {
        page -= r.DISPNUM;
        if (page < 0) {
            page = all - r.DISPNUM;
        }
    };
    // Wraps as soon as a full page no longer fits: with 25 entries by 10, the starts run 0, 10,
    // then 0 again, since 20 is past 15.
    auto pageOn = [&] {
        page += r.DISPNUM;
        if (page > all - r.DISPNUM) {
            page = 0;
        }
    };
    auto cursor = [&] { game->PlaySe(r.cursorSound.Get<QD_SOUND>(), 0, 0, 0); };
    auto switchType = [&](std::int32_t delta) {
        if (types > 1) {
            // Starts from the clamped table rather than the raw selection, then wraps: with three
            // tables, going back from 0 selects 2.
            game->stage.selectedPlayer = Wrap(RankingType() + delta, types);
            cursor();
        }
    };

    if (game->hud.nameEntry) {
        game->hud.highlight = page + row;
        if (game->project->NAMEINPUT) {
            UpdateNameEntry(r);
        } else if ((words.pressed & 0xFu) != 0) {
            // Without letter input, any of the four lowest button bits ends the entry; a countdown
            // of 1 runs out on the next update.
            game->hud.countdown = 1;
        }
        // Leaving here also keeps the pending ranking command uncleared, so that name entry can
        // take its own command, 16.
        return;
    }
    // A stage with BUTTON set turns off these direct keys; the commands below still work.
    if (game->stage.current == nullptr || !game->stage.current->BUTTON) {
        if ((words.repeat & ZT_INPUT_LEFT) != 0) {
            pageBack();
            cursor();
        }
        if ((words.repeat & ZT_INPUT_RIGHT) != 0) {
            pageOn();
            cursor();
        }
        if ((words.repeat & ZT_INPUT_UP) != 0) {
            row = Wrap(row - 1, rows);
            cursor();
        }
        if ((words.repeat & ZT_INPUT_DOWN) != 0) {
            row = Wrap(row + 1, rows);
            cursor();
        }
        if ((words.pressed & (1u << 4)) != 0) {
            switchType(-1);
        }
        if ((words.pressed & (1u << 5)) != 0) {
            switchType(1);
        }
    }
    switch (game->ranking.command) {
    case 9: row = Wrap(row + 1, rows); cursor(); break;
    case 10: row = Wrap(row - 1, rows); cursor(); break;
    case 11: pageBack(); cursor(); break;
    case 12: pageOn(); cursor(); break;
    case 13: switchType(-1); break;
    case 14: switchType(1); break;
    default: break;
    }
    // Cleared so that one command acts once.
    game->ranking.command = 0;
    // Worked out after all moves, as an index into the whole table: page start 10 and row 3 give
    // 13.
    game->hud.highlight = page + row;
}

void ZT_LAYOUT::StartCountdown(const QD_LAYOUT_RANKING& r) {
    nameCursor = std::clamp(r.NAMESIZE, 1, 16) - 1;
    // One and a half seconds' worth of steps: 90 at 60 FPS, 45 at 30. At least 1, because a
    // countdown of 0 means that none is running.
    game->hud.countdown = std::max(1, game->project->FPS * 90 / 60);
}

// Edits the host's score name in place, one letter at a time. Confirming the last letter starts a
// countdown during which the entry can still be cancelled; Update closes the entry when it runs
// out.
void ZT_LAYOUT::UpdateNameEntry(QD_LAYOUT_RANKING& r) {
    const QD_FONT* font = r.font.Get<QD_FONT>();
    if (font == nullptr) {
        font = game->hud.systemFont;
    }
    char* name = game->host != nullptr ? game->host->ScoreName(RankingType(), game->hud.highlight) : nullptr;
    if (font == nullptr || name == nullptr) {
        return;
    }
    const std::int32_t size = std::clamp(r.NAMESIZE, 1, 16);
    nameCursor = std::clamp(nameCursor, 0, size - 1);
    // The highest selectable character depends on the font: ENDPTN 60 gives 91. The clamp keeps it
    // from space up to what one byte can hold.
    const std::int32_t last = std::clamp(font->ENDPTN + 31, 32, 255);
    const bool stopped = game->hud.countdown == 0;
    // Read as unsigned so that characters above 127 do not turn negative and compare below space.
    auto* letter = reinterpret_cast<unsigned char*>(name + nameCursor);
    auto cursor = [&] { game->PlaySe(r.cursorSound.Get<QD_SOUND>(), 0, 0, 0); };
    if (stopped) {
        auto step = [&](std::int32_t delta) {
            std::int32_t c = *letter;
            // Repeats to step over the percent sign: one up from 36 gives 38. It ends because
            // space is in range and is not skipped.
            do {
                c += delta;
                if (c < kSpace) {
                    c = last;
                } else if (c > last) {
                    c = kSpace;
                }
            } while (c == kFormatPercent);
            *letter = static_cast<unsigned char>(c);
            cursor();
        };
        if ((words.repeat & ZT_INPUT_LEFT) != 0) {
            step(-1);
        }
        if ((words.repeat & ZT_INPUT_RIGHT) != 0) {
            step(1);
        }
    }
    if (game->SystemButton(4, words.pressed)) {
        // Past the last letter there is nowhere to move, so confirming starts the countdown, or
        // restarts one already running.
        if (nameCursor + 1 >= size) {
            StartCountdown(r);
        } else {
            ++nameCursor;
            // A blank next letter starts as a copy of the one before, so the player continues from
            // there; a letter already set is kept.
            if (name[nameCursor] == kSpace && nameCursor > 0) {
                name[nameCursor] = name[nameCursor - 1];
            }
        }
        game->PlaySe(r.okSound.Get<QD_SOUND>(), 0, 0, 0);
    } else if (game->ranking.command == 16) {
        game->ranking.command = -1;
        // The command finishes the name from any position, but is ignored while a countdown runs
        // on the last letter, so repeating it does not prolong the wait.
        if (!(nameCursor == size - 1 && game->hud.countdown > 0)) {
            StartCountdown(r);
            game->PlaySe(r.okSound.Get<QD_SOUND>(), 0, 0, 0);
        }
    }
    if (game->SystemButton(5, words.pressed)) {
        // Cancelling first stops a running countdown and stays on the last letter; only without
        // one does it step back. Pressed together with confirm on the last letter, it undoes the
        // countdown just started.
        if (game->hud.countdown == 0) {
            nameCursor = std::max(0, nameCursor - 1);
        } else {
            game->hud.countdown = 0;
        }
        game->PlaySe(r.cancelSound.Get<QD_SOUND>(), 0, 0, 0);
    }
}

void ZT_LAYOUT_SPRITE::Update() {
    const auto& d = static_cast<const QD_LAYOUT_SPRITE&>(*part);
    anim.Step(d.sprite.Get<QD_SPRITE>(), d.PTNNO, pattern);
}

void ZT_LAYOUT_GAUGE::Init() {
    inner = 0;
    outer = 0;
    shown = false;
}

void ZT_LAYOUT_GAUGE::Update() {
    const auto& d = static_cast<const QD_LAYOUT_GAUGE&>(*part);
    // Reset every step, so a gauge disappears as soon as its source does.
    shown = false;
    ratio = 0.0f;
    ZT_GAME& game = *layout->game;
    const ZT_PLAYER* player = layout->FirstPlayer();
    auto show = [&](float value, float max) {
        shown = true;
        // Divides by max, so each case below checks that it is above zero first. Life of 30 out of
        // 40 gives 0.75, and values outside the range stop at empty or full.
        ratio = std::clamp(value / max, 0.0f, 1.0f);
    };
    // Numbers 0 to 2 read the first player's own gauges, 3 the life of the object chosen for the
    // life gauge, and 4 the life of the player's ship.
    switch (d.GAUGENO) {
    case 0:
    case 1:
    case 2:
        if (player != nullptr && player->ship != nullptr && player->def != nullptr) {
            const QD_PLAYER_GAUGE& g = player->def->gauges[static_cast<std::size_t>(d.GAUGENO)];
            if (g.ENABLED && g.MAX > 0) {
                show(static_cast<float>(player->Gauge(d.GAUGENO)), static_cast<float>(g.MAX));
            }
        }
        break;
    case 3:
        if (game.lists.lifeGaugeObject != nullptr && game.lists.lifeGaugeObject->MaxLife > 0) {
            show(static_cast<float>(game.lists.lifeGaugeObject->Life), static_cast<float>(game.lists.lifeGaugeObject->MaxLife));
        }
        break;
    case 4:
        if (player != nullptr && player->ship != nullptr && player->maxLife > 0) {
            show(static_cast<float>(player->ship->Life), static_cast<float>(player->maxLife));
        }
        break;
    default:
        break;
    }
    // Both animations stand still while the gauge is hidden and carry on from there when it
    // returns.
    if (shown) {
        const QD_SPRITE* sprite = d.sprite.Get<QD_SPRITE>();
        innerAnim.Step(sprite, d.SPRITEIN, inner);
        outerAnim.Step(sprite, d.SPRITEOUT, outer);
    }
}
