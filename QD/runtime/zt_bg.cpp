/*
 * Scrolls a tile-map background layer, looks up the tile under a point and draws the tiles that
 * cover the screen. The Start calls only record a tween; Update then advances them once per frame,
 * turning each into a new scroll speed or colour, and moves the scroll position by that speed.
 * GetTip reads this same position, while Draw works only from the parameters passed to it. Tile
 * sums are in 64 bits, and maps with a tile size or map size below 1 are rejected before any
 * division.
 */
#include "QD/runtime/zt_bg.hpp"

#include <algorithm>
#include <cmath>

#include "QD/qd_game_arith.hpp"
#include "QD/qd_scroll.hpp"
#include "QD/qd_stage.hpp"
#include "QD/runtime/zt_device.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_sprite_param.hpp"
#include "QD/runtime/zt_units.hpp"
#include "framework/core/values/int_arith.hpp"

namespace {


// Splits the colour lowest byte first, so component 0 is blue and component 3 is alpha. Update
// packs its bytes in the same order; change both together.
ZT_COLOR4 ColourOf(std::uint32_t argb) noexcept {
    return {static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
            static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f};
}

// The clamp keeps an out-of-range component from spilling into the neighbouring bytes when Update
// packs them.
std::uint32_t ByteOf(float component) noexcept {
    return static_cast<std::uint32_t>(QD_FloatToInt(std::clamp(component, 0.0f, 1.0f) * 255.0f));
}

// Raises a negative value by period until it is not negative; period must be positive.
std::int64_t WrapUp(std::int64_t value, std::int64_t period) noexcept {
    // The division rounds up, so the result is the smallest value not below zero: -5 with period
    // 32 gives 27, and -32 gives 0. Values past the period are left as they are.
    return value >= 0 ? value : value + ((-value + period - 1) / period) * period;
}

// C++ remainders take the sign of the dividend, so a negative one is shifted up: -1 with period 10
// gives 9.
std::int64_t Mod(std::int64_t value, std::int64_t period) noexcept {
    const std::int64_t r = value % period;
    return r < 0 ? r + period : r;
}

} // namespace

// Counts before dividing, so a tween of 4 frames returns 0.25 first and exactly 1 on its last
// call, which also ends it. With frames of 0 or less, the first call returns 1 and ends it.
float ZT_BG_TWEEN::Advance() noexcept {
    ++count;
    const float t = frames > 0 ? static_cast<float>(count) / static_cast<float>(frames) : 1.0f;
    if (count >= frames) {
        active = false;
    }
    return t;
}

float ZT_BgEase(std::int32_t type, float t) noexcept {
    switch (type) {
    case 1:
        return 1.0f - std::sin((1.0f - t) * ZT_kPi / 2);
    case 2: {
        const float e = 1.0f - std::sin((1.0f - t) * ZT_kPi / 2);
        return e * e;
    }
    case 3:
        return std::sin(t * ZT_kPi / 2);
    case 4: {
        const float e = 1.0f - std::sin(t * ZT_kPi / 2);
        return 1.0f - e * e;
    }
    case 5:
        return t - std::sin(2 * ZT_kPi * t) / (2 * ZT_kPi);
    case 6: {
        // u runs from -1 to 1, and squaring its distance from the nearer end flattens both ends
        // further: t 0.25 gives about 0.02, against 0.09 for type 5.
        const float u = 2.0f * (t - std::sin(2 * ZT_kPi * t) / (2 * ZT_kPi)) - 1.0f;
        const float a = 1.0f - std::fabs(u);
        const float sign = u > 0.0f ? 1.0f : (u < 0.0f ? -1.0f : 0.0f);
        return (1.0f - a * a) * sign * 0.5f + 0.5f;
    }
    default:
        return t;
    }
}

ZT_BG::ZT_BG(ZT_GAME* owner, const QD_SCROLL* scroll, QD_STAGE_PRIO* prio)
    : Game(owner), Map(scroll), Layer(prio) {
    StartPos = {static_cast<float>(prio->INITPOSX), static_cast<float>(prio->INITPOSY)};
    ScrollPos = StartPos;
    ScrollSpeed = {static_cast<float>(prio->SCROLLSPDX) * 0.01f, static_cast<float>(prio->SCROLLSPDY) * 0.01f};
    Colour = prio->DRAWCOLOR;
    Collision = prio->HITMY;
}

// Starts from the current speed, so replacing a running tween causes no jump.
void ZT_BG::StartSpeedTween(ZT_FLOAT2 to, std::int32_t frames) {
    speedTween = {true, 0, frames};
    speedFrom = ScrollSpeed;
    speedTo = to;
}

void ZT_BG::StartColourTween(std::uint32_t toArgb, std::int32_t frames) {
    colourTween = {true, 0, frames};
    colourFrom = ColourOf(Colour);
    colourTo = ColourOf(toArgb);
}

void ZT_BG::StartMoveTween(ZT_FLOAT2 to, std::int32_t frames, std::int32_t type, bool stopAfter) {
    moveTween = {true, 0, frames};
    moveEased = true;
    stopAfterMove = stopAfter;
    moveFrom = ScrollPos;
    moveTo = to;
    easing = type;
}

void ZT_BG::Update() {
    // Checked before the tweens run: the move's last step is itself a speed, which must be applied
    // at the end of that update. The speed is therefore zeroed one update later.
    if (!moveTween.active && stopAfterMove) {
        ScrollSpeed = {0.0f, 0.0f};
        stopAfterMove = false;
    }
    if (speedTween.active) {
        const float t = speedTween.Advance();
        ScrollSpeed = {(1 - t) * speedFrom.x + t * speedTo.x, (1 - t) * speedFrom.y + t * speedTo.y};
    }
    if (colourTween.active) {
        const float t = colourTween.Advance();
        std::uint32_t bytes[4];
        for (std::size_t i = 0; i < 4; ++i) {
            bytes[i] = ByteOf((1 - t) * colourFrom[i] + t * colourTo[i]);
        }
        Colour = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (bytes[3] << 24);
    }
    // Runs after the speed tween, so an eased move overrides its speed.
    if (moveTween.active) {
        const bool eased = moveEased;
        const float t = moveTween.Advance();
        if (eased) {
            const float e = ZT_BgEase(easing, t);
            // The speed is current position minus wanted position, because it is subtracted below.
            // Measuring from the actual position lets a move still running after a time stop catch
            // up.
            ScrollSpeed = {ScrollPos.x - ((1 - e) * moveFrom.x + e * moveTo.x),
                           ScrollPos.y - ((1 - e) * moveFrom.y + e * moveTo.y)};
        }
    }
    // A time stop holds only the position; the tweens above have already advanced.
    if (Game->step.timeStop && !Layer->IGNORETIMESTOP) {
        return;
    }
    ScrollPos.x -= ScrollSpeed.x;
    ScrollPos.y -= ScrollSpeed.y;
}

const QD_SCROLL_TIP* ZT_BG::GetTip(float x, float y, std::array<std::int32_t, 2>& eighths) const {
    // A tile size below 1 or an empty map has no tiles.
    if (Map == nullptr || Layer == nullptr || Map->TIPSIZEX < 1 || Map->TIPSIZEY < 1 || Map->SIZEX < 1 ||
        Map->SIZEY < 1) {
        return nullptr;
    }
    const QD_SCROLL& m = *Map;
    // The map's size in 64 bits: wrapped to 32, a size past 2^31 would be 0 or negative, and the
    // point could never be raised onto the map.
    const std::int64_t width = std::int64_t{m.TIPSIZEX} * m.SIZEX;
    const std::int64_t height = std::int64_t{m.TIPSIZEY} * m.SIZEY;
    // The point and the scroll as the game's values: converted and summed in 32 bits.
    const std::int64_t a = WrapUp(hvn::detail::WrapAdd(QD_FloatToInt(x), QD_FloatToInt(ScrollPos.x)), width);
    const std::int64_t b = WrapUp(hvn::detail::WrapAdd(QD_FloatToInt(y), QD_FloatToInt(ScrollPos.y)), height);
    // Position inside the tile in eighths, 0 to 7: pixel 20 of a 32-pixel tile gives 5. Set even
    // when the point lies past the map and null is returned.
    eighths = {static_cast<std::int32_t>((a % m.TIPSIZEX) * 8 / m.TIPSIZEX),
               static_cast<std::int32_t>((b % m.TIPSIZEY) * 8 / m.TIPSIZEY)};
    const std::int64_t col = a / m.TIPSIZEX;
    const std::int64_t row = b / m.TIPSIZEY;
    // Only negative points were wrapped, so one past the right or bottom edge has no tile.
    if (col >= m.SIZEX || row >= m.SIZEY) {
        return nullptr;
    }
    const std::int64_t index = QD_SCROLL::TipIndex(m.ALLSIZEX, static_cast<std::int32_t>(col), static_cast<std::int32_t>(row));
    if (index < 0 || static_cast<std::size_t>(index) >= m.tips.size()) {
        return nullptr;
    }
    return &m.tips[static_cast<std::size_t>(index)];
}

std::int64_t ZT_BG::VisibleTiles(const ZT_DEVICE& device, const QD_SCROLL* map) {
    if (map == nullptr || map->TIPSIZEX < 1 || map->TIPSIZEY < 1 || map->SIZEX < 1 || map->SIZEY < 1) {
        return 0;
    }
    // One extra row covers the division's remainder and one the scroll offset: 100 pixels of
    // 32-pixel tiles scrolled by 31 need 5 rows, 100 / 32 + 2.
    const std::int64_t rows = std::max(device.ScreenH(), 0) / map->TIPSIZEY + 2;
    const std::int64_t cols = std::max(device.ScreenW(), 0) / map->TIPSIZEX + 2;
    return rows * cols;
}

void ZT_BG::Draw(ZT_DEVICE& device, const ZT_TILEMAP_PARAM& r) {
    if (r.map == nullptr || r.map->TIPSIZEX < 1 || r.map->TIPSIZEY < 1 || r.map->SIZEX < 1 || r.map->SIZEY < 1) {
        return;
    }
    const QD_SCROLL& m = *r.map;
    const std::int64_t width = std::int64_t{m.TIPSIZEX} * m.SIZEX;
    const std::int64_t height = std::int64_t{m.TIPSIZEY} * m.SIZEY;
    std::int64_t x = static_cast<std::int64_t>(r.x);
    std::int64_t y = static_cast<std::int64_t>(r.y);
    // Division truncates toward zero, so a negative start would leave a gap at the left or top
    // edge of a repeating map.
    if (r.wrap) {
        x = WrapUp(x, width);
        y = WrapUp(y, height);
    }
    const std::uint32_t colour = r.blend == ZT_BLEND_OPAQUE ? (r.colour | 0xFF000000u) : r.colour;
    device.SetSamplerState(r.filter, r.addressMode);
    device.SetBlendMode(r.blend);
    device.texture = nullptr;

    std::array<ZT_VERTEX, kVertices> buffer{};
    std::int32_t pending = 0;
    const QD_TEXTURE* current = nullptr;
    auto flush = [&] {
        if (pending > 0) {
            device.DrawPrimitives(ZT_PRIM_LIST, pending / 3, buffer.data());
        }
        pending = 0;
    };
    const float z = r.depth / 65535.0f;
    const std::int64_t firstRow = y / m.TIPSIZEY;
    const std::int64_t firstCol = x / m.TIPSIZEX;
    const std::int64_t rows = device.ScreenH() / m.TIPSIZEY + 2;
    const std::int64_t cols = device.ScreenW() / m.TIPSIZEX + 2;
    for (std::int64_t row = firstRow; row < firstRow + rows; ++row) {
        if (!r.wrap && (row < 0 || row >= m.SIZEY)) {
            continue;
        }
        for (std::int64_t col = firstCol; col < firstCol + cols; ++col) {
            if (!r.wrap && (col < 0 || col >= m.SIZEX)) {
                continue;
            }
            // Only the lookup is wrapped; col and row stay unwrapped so that each repeat gets its
            // own screen position.
            const QD_SCROLL_TIP tip = m.GetTip(static_cast<std::int32_t>(Mod(col, m.SIZEX)),
                                               static_cast<std::int32_t>(Mod(row, m.SIZEY)));
            if (!tip.Present()) {
                continue;
            }
            const QD_TEXTURE& bank = m.Bank(tip.Bank());
            if (!bank.HasImage() || bank.SIZEX <= 0.0f || bank.SIZEY <= 0.0f) {
                continue;
            }
            // Pending quads belong to the previous bank, so they must be drawn before the texture
            // changes.
            if (&bank != current) {
                flush();
                current = &bank;
                device.texture = current;
            }
            const float left = static_cast<float>(col * m.TIPSIZEX - x);
            const float top = static_cast<float>(row * m.TIPSIZEY - y);
            const float right = left + static_cast<float>(m.TIPSIZEX);
            const float bottom = top + static_cast<float>(m.TIPSIZEY);
            // Texture coordinates are fractions of the bank: column 3 of 32-pixel tiles in a
            // 256-pixel bank spans 0.375 to 0.5.
            const float u0 = static_cast<float>(tip.Column() * m.TIPSIZEX) / bank.SIZEX;
            const float v0 = static_cast<float>(tip.Row() * m.TIPSIZEY) / bank.SIZEY;
            const float u1 = u0 + static_cast<float>(m.TIPSIZEX) / bank.SIZEX;
            const float v1 = v0 + static_cast<float>(m.TIPSIZEY) / bank.SIZEY;
            const ZT_VERTEX quad[4] = {{left, top, z, 1.0f, colour, r.offset, u0, v0},
                                       {left, bottom, z, 1.0f, colour, r.offset, u0, v1},
                                       {right, top, z, 1.0f, colour, r.offset, u1, v0},
                                       {right, bottom, z, 1.0f, colour, r.offset, u1, v1}};
            ZT_QuadToTriangles(quad, buffer.data() + pending);
            pending += 6;
            // Checked after the quad is written, so the buffer needs room for six vertices beyond
            // any count below kFlushAt.
            if (pending >= kFlushAt) {
                flush();
            }
        }
    }
    // Draws the last, partly filled batch.
    flush();
}
