/*
 * Bends, scrolls and stretches a sprite by drawing it as a grid of vertices instead of a single
 * quad. CreateAll puts a plain base effect first, which holds the undistorted sprite, followed by
 * one effect for each enabled setting of a known kind. Update advances an effect's wave, scroll or
 * factors; ZT_DrawEffectGrid then has every effect refill its own grid through Apply and merges
 * them row by row. An aspect grid replaces the base positions, while wave and scroll grids are
 * offsets added on top. Only grids with as many vertices as the base take part, and effects keep a
 * pointer to their settings, which must outlive them.
 */
#include "QD/runtime/zt_object_eff.hpp"

#include <algorithm>
#include <cmath>

#include "QD/qd_object.hpp"
#include "QD/qd_object_eff.hpp"
#include "QD/qd_sprite.hpp"
#include "QD/qd_texture.hpp"
#include "QD/runtime/zt_device.hpp"
#include "QD/runtime/zt_object.hpp"
#include "QD/runtime/zt_sprite_param.hpp"
#include "QD/runtime/zt_units.hpp"

namespace {

// A kind's parameters in their stored order, the unused places 0.
template <std::size_t N>
std::array<float, 4> ScriptParams(const std::int32_t (&param)[N]) {
    // A longer parameter array would run past the four places, so it is refused at compile time.
    static_assert(N <= 4);
    std::array<float, 4> params{};
    std::transform(param, param + N, params.begin(), [](std::int32_t v) { return static_cast<float>(v); });
    return params;
}

// Interpolates the position only; depth, colours and texture coordinates stay those of a. From x 0
// to x 40, t = 0.25 gives 10.
ZT_VERTEX Mix(const ZT_VERTEX& a, const ZT_VERTEX& b, float t) {
    ZT_VERTEX v = a;
    v.x = a.x + (b.x - a.x) * t;
    v.y = a.y + (b.y - a.y) * t;
    return v;
}

// The pattern's width, height and texture spans measured unturned and unscaled.
struct Measure {
    float w = 0.0f, h = 0.0f, uSpan = 0.0f, vSpan = 0.0f;
};

bool MeasurePattern(const ZT_SPRITE_PARAM& request, Measure& out) {
    // Works on a copy so the caller's angle and zoom survive. Measured on a turned quad, the width
    // q[2].x - q[0].x would shrink with the angle and reach 0 at a quarter turn.
    ZT_SPRITE_PARAM flat = request;
    flat.angle = 0;
    flat.zoom = 0x10000;
    ZT_VERTEX q[4];
    if (!flat.BuildQuad(q)) {
        return false;
    }
    // Corner 1 lies below corner 0 and corner 2 beside it, so these differences are height and
    // width in that order.
    out = {q[2].x - q[0].x, q[1].y - q[0].y, q[2].u - q[0].u, q[1].v - q[0].v};
    return true;
}

} // namespace

std::unique_ptr<ZT_OBJECT_EFF> ZT_OBJECT_EFF::Create(const QD_OBJECT_EFF& settings) {
    std::unique_ptr<ZT_OBJECT_EFF> effect;
    switch (settings.INDEX) {
    case QD_OBJECT_EFF::kRasX: effect = std::make_unique<ZT_OBJECT_RAS>(false); break;
    case QD_OBJECT_EFF::kRasY: effect = std::make_unique<ZT_OBJECT_RAS>(true); break;
    case QD_OBJECT_EFF::kUvScroll: effect = std::make_unique<ZT_OBJECT_UVSCR>(); break;
    case QD_OBJECT_EFF::kAspect: effect = std::make_unique<ZT_OBJECT_ASPECT>(); break;
    // An unknown kind gives null, and CreateAll then adds nothing for it.
    default: return nullptr;
    }
    effect->Init(settings);
    return effect;
}

std::vector<std::unique_ptr<ZT_OBJECT_EFF>> ZT_OBJECT_EFF::CreateAll(const QD_OBJECT& def) {
    std::vector<std::unique_ptr<ZT_OBJECT_EFF>> out;
    for (const auto& s : def.effects) {
        if (s == nullptr || !s->enabled) {
            continue;
        }
        // The first enabled setting also sets the base's divisions, even when its kind is unknown.
        // Two enabled effects of known kinds give three entries, and drawing relies on entry 0
        // being the base.
        if (out.empty()) {
            auto base = std::make_unique<ZT_OBJECT_EFF>();
            base->Init(*s);
            out.push_back(std::move(base));
        }
        if (auto effect = Create(*s)) {
            out.push_back(std::move(effect));
        }
    }
    return out;
}

// Counts the vertices CreateAll would allocate, without building anything, so the two must change
// together. Two known effects of 4 by 4 divisions give 25 for the base and 25 for each, 75 in all.
std::int64_t ZT_OBJECT_EFF::GridVertices(const QD_OBJECT& def) noexcept {
    std::int64_t vertices = 0;
    bool based = false;
    for (const auto& s : def.effects) {
        if (s == nullptr || !s->enabled) {
            continue;
        }
        const std::int64_t grid = static_cast<std::int64_t>(GridSize(*s));
        if (!based) {
            based = true;
            vertices += grid;
        }
        // Stands for the cases of Create's switch; a kind added there outside this range would not
        // be counted.
        const bool known = s->INDEX >= QD_OBJECT_EFF::kRasX && s->INDEX <= QD_OBJECT_EFF::kAspect;
        vertices += known ? grid : 0;
    }
    return vertices;
}

std::size_t ZT_OBJECT_EFF::GridSize(const QD_OBJECT_EFF& s) noexcept {
    const auto side = [](std::int32_t divisions) {
        // Divisions are one fewer than the vertices along a side: 4 gives 5, and 0 or less is
        // taken as 1 and gives 2.
        return static_cast<std::size_t>(std::clamp(divisions, 1, QD_OBJECT_EFF::kMaxDivisions)) + 1;
    };
    return side(s.divX) * side(s.divY);
}

void ZT_OBJECT_EFF::Init(const QD_OBJECT_EFF& s) {
    settings = &s;
    active = true;
    kind = s.INDEX;
    // The same limits as in GridSize. The loops run up to and including divX and divY, so a
    // different clamp here would index past the grid.
    divX = std::clamp(s.divX, 1, QD_OBJECT_EFF::kMaxDivisions);
    divY = std::clamp(s.divY, 1, QD_OBJECT_EFF::kMaxDivisions);
    grid.assign(GridSize(s), ZT_VERTEX{});
}

// For each row, finds the points on the left and right edges, then steps between them, so a turned
// quad is followed correctly. In a 4 by 4 grid, row 1 and column 2 lie a quarter of the way down
// and halfway across.
void ZT_OBJECT_EFF::FillFromQuad(const ZT_VERTEX q[4], bool withUv) {
    for (std::int32_t i = 0; i <= divY; ++i) {
        const float s = static_cast<float>(i) / static_cast<float>(divY);
        const ZT_VERTEX left = Mix(q[0], q[1], s);
        const ZT_VERTEX right = Mix(q[2], q[3], s);
        for (std::int32_t j = 0; j <= divX; ++j) {
            const float t = static_cast<float>(j) / static_cast<float>(divX);
            ZT_VERTEX& v = At(i, j);
            const ZT_VERTEX p = Mix(left, right, t);
            v.x = p.x;
            v.y = p.y;
            // Texture coordinates run between the opposite corners 0 and 3, which hold both
            // extents. Without withUv only positions are written, which is all that drawing reads
            // from an aspect grid.
            if (withUv) {
                v.z = q[0].z;
                v.w = q[0].w;
                v.mul = q[0].mul;
                v.offset = q[0].offset;
                v.u = q[0].u + (q[3].u - q[0].u) * t;
                v.v = q[0].v + (q[3].v - q[0].v) * s;
            }
        }
    }
}

void ZT_OBJECT_EFF::ZeroGrid() { std::fill(grid.begin(), grid.end(), ZT_VERTEX{0, 0, 0, 0, 0, 0, 0, 0}); }

void ZT_OBJECT_EFF::Apply(ZT_SPRITE_PARAM& request) {
    if (settings == nullptr || request.patternIndex < 0) {
        return;
    }
    ZT_VERTEX q[4];
    if (!request.BuildQuad(q)) {
        return;
    }
    FillFromQuad(q, true);
}

void ZT_OBJECT_RAS::Init(const QD_OBJECT_EFF& s) {
    ZT_OBJECT_EFF::Init(s);
    // Settings of another class leave the parameters untouched. They are copied once here, and
    // Update works from the copy.
    if (const auto* ras = dynamic_cast<const QD_OBJECT_RAS*>(&s)) {
        scriptParams = ScriptParams(ras->PARAM);
        direction = ras->DIR;
        method = ras->MODE;
    }
    amplitudeNow = cycleNow = phaseStep = Phase = 0.0f;
}

void ZT_OBJECT_RAS::Update(ZT_OBJECT& /*object*/) {
    amplitudeNow = scriptParams[0];
    cycleNow = scriptParams[1];
    // A third parameter of 100 adds about 0.01745 each call. Apply reads Phase in whole waves, so
    // one wave passes in about 57 calls.
    phaseStep = scriptParams[2] * (ZT_kPi / 180.0f) * 0.01f;
    Phase += phaseStep;
}

void ZT_OBJECT_RAS::Apply(ZT_SPRITE_PARAM& request) {
    Measure m;
    if (settings == nullptr || request.patternIndex < 0 || !MeasurePattern(request, m)) {
        return;
    }
    // The divisions are at least 1 after Init, so neither division can be by zero.
    const float colW = m.w / static_cast<float>(divX);
    const float rowH = m.h / static_cast<float>(divY);
    ZeroGrid();
    for (std::int32_t i = 0; i <= divY; ++i) {
        for (std::int32_t j = 0; j <= divX; ++j) {
            // Distance along the unscaled pattern, across columns for direction 1 and down rows
            // otherwise. With a cycle of 32, amplitude 4 and phase 0, a row at distance 8 is a
            // quarter wave in and gets 4.
            const float d = direction == 1 ? static_cast<float>(j) * colW : static_cast<float>(i) * rowH;
            // A cycle of 0 would divide by zero: no wave.
            const float value = cycleNow != 0.0f ? std::sin((d / cycleNow + Phase) * 2.0f * ZT_kPi) * amplitudeNow : 0.0f;
            ZT_VERTEX& v = At(i, j);
            // Method 0 moves the vertices themselves; any other leaves the outline alone and
            // shifts the texture inside it.
            if (method == 0) {
                (m_alongY ? v.y : v.x) = value;
            } else if (m_alongY) {
                v.v = m.h != 0.0f ? value * (m.vSpan / m.h) : 0.0f;
            } else {
                // Turns pixels into texture units: a shift of 4 on a pattern 64 wide that spans
                // 0.25 of the texture gives 0.015625.
                v.u = m.w != 0.0f ? value * (m.uSpan / m.w) : 0.0f;
            }
        }
    }
}

void ZT_OBJECT_UVSCR::Init(const QD_OBJECT_EFF& s) {
    ZT_OBJECT_EFF::Init(s);
    if (const auto* uv = dynamic_cast<const QD_OBJECT_UVSCR*>(&s)) {
        scriptParams = ScriptParams(uv->PARAM);
    }
    posUNow = posVNow = speedUNow = speedVNow = ScrollU = ScrollV = 0.0f;
}

void ZT_OBJECT_UVSCR::Update(ZT_OBJECT& /*object*/) {
    posUNow = scriptParams[0];
    posVNow = scriptParams[1];
    // Speeds are in hundredths of a texture pixel per call, so 50 moves half a pixel; the start
    // positions are in whole pixels.
    speedUNow = scriptParams[2] * 0.01f;
    speedVNow = scriptParams[3] * 0.01f;
    ScrollU += speedUNow;
    ScrollV += speedVNow;
}

void ZT_OBJECT_UVSCR::Apply(ZT_SPRITE_PARAM& request) {
    ZT_VERTEX q[4];
    // The quad itself is not used, but the build has to succeed before request.pattern is read
    // below.
    if (settings == nullptr || request.patternIndex < 0 || !request.BuildQuad(q)) {
        return;
    }
    const QD_TEXTURE* bank = ZT_BankTexture(*request.sprite, request.pattern->BANK);
    if (bank == nullptr || bank->SIZEX <= 0.0f || bank->SIZEY <= 0.0f) {
        return;
    }
    const float w = bank->SIZEX;
    const float h = bank->SIZEY;
    ZeroGrid();
    // Pixels over the texture size: a scroll of 32 on a texture 128 wide gives 0.25. Every vertex
    // gets the same shift, so the image slides without bending.
    const float du = (ScrollU + posUNow) / w;
    const float dv = (ScrollV + posVNow) / h;
    for (ZT_VERTEX& v : grid) {
        v.u = du;
        v.v = dv;
    }
    // Keeps the running scroll small so that float steps do not lose precision. The period of two
    // texture sizes changes the coordinate by exactly 2, a whole period for repeat and mirror
    // addressing alike: at width 128, 257 becomes 1.
    auto fold = [](float& value, float period) {
        if (value < -period) {
            value += period;
        }
        if (value > period) {
            value -= period;
        }
    };
    fold(ScrollU, 2.0f * w);
    fold(ScrollV, 2.0f * h);
}

void ZT_OBJECT_ASPECT::Init(const QD_OBJECT_EFF& s) {
    ZT_OBJECT_EFF::Init(s);
    if (const auto* aspect = dynamic_cast<const QD_OBJECT_ASPECT*>(&s)) {
        scriptParams = ScriptParams(aspect->PARAM);
    }
    factorX = factorY = 0.0f;
}

void ZT_OBJECT_ASPECT::Update(ZT_OBJECT& /*object*/) {
    // Percentages: 100 keeps the size and 150 gives 1.5. Until the first Update both factors are
    // 0.
    factorX = scriptParams[0] * 0.01f;
    factorY = scriptParams[1] * 0.01f;
}

void ZT_OBJECT_ASPECT::Apply(ZT_SPRITE_PARAM& request) {
    ZT_VERTEX q[4];
    if (settings == nullptr || request.patternIndex < 0 || !request.BuildScaledQuad(factorX, factorY, q)) {
        return;
    }
    // Positions only; depth, colours and texture coordinates come from the base grid when drawn.
    FillFromQuad(q, false);
}

void ZT_DrawEffectGrid(ZT_DEVICE& device, ZT_OBJECT& object, ZT_SPRITE_PARAM& request) {
    // The grids are refilled from this frame's request before any of them is read. The caller must
    // pass an object with at least one effect.
    for (ZT_OBJECT_EFF* effect : object.Effects) {
        effect->Apply(request);
    }
    if (request.sprite == nullptr || request.patternIndex < 0 ||
        static_cast<std::size_t>(request.patternIndex) >= request.sprite->patterns.size()) {
        return;
    }
    const ZT_OBJECT_EFF& base = *object.Effects[0];
    const QD_SPRITE_PATTERN& pattern = request.sprite->patterns[static_cast<std::size_t>(request.patternIndex)];
    ZT_SetDrawStates(device, request.blend, request.filter, request.addressMode,
                     ZT_BankTexture(*request.sprite, pattern.BANK));
    // The last aspect effect gives the positions.
    const ZT_OBJECT_EFF* aspect = nullptr;
    // Starts past the base. Each match replaces the one before, so stretches do not add up.
    for (std::int32_t k = 1; k < object.Effects.Count(); ++k) {
        if (object.Effects[k]->IsAspect() && object.Effects[k]->grid.size() == base.grid.size()) {
            aspect = object.Effects[k];
        }
    }
    // Two vertices for each column, reused for every row: 4 divisions need 10.
    std::vector<ZT_VERTEX> strip(2 * (static_cast<std::size_t>(base.divX) + 1));
    for (std::int32_t i = 0; i < base.divY; ++i) {
        for (std::int32_t j = 0; j <= base.divX; ++j) {
            for (std::int32_t r = 0; r < 2; ++r) {
                ZT_VERTEX v = base.At(i + r, j);
                if (aspect != nullptr) {
                    // Has to come before the offsets are added, or the stretched position would
                    // wipe out the wave.
                    v.x = aspect->At(i + r, j).x;
                    v.y = aspect->At(i + r, j).y;
                }
                for (std::int32_t k = 1; k < object.Effects.Count(); ++k) {
                    const ZT_OBJECT_EFF& e = *object.Effects[k];
                    if (e.IsAspect() || e.grid.size() != base.grid.size()) {
                        continue;
                    }
                    const ZT_VERTEX& o = e.At(i + r, j);
                    v.x += o.x;
                    v.y += o.y;
                    v.u += o.u;
                    v.v += o.v;
                }
                // Upper and lower vertices alternate, at 2j and 2j + 1, which is the zigzag a
                // triangle strip needs.
                strip[static_cast<std::size_t>(2 * j + r)] = v;
            }
        }
        // Each division is two triangles, so 4 divisions draw 8 from the 10 vertices.
        device.DrawPrimitives(ZT_PRIM_STRIP, 2 * base.divX, strip.data());
    }
}
