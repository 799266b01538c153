#pragma once
// ZT_BG: the runtime controller of a stage's background layer that shows a tile map. The stage
// start makes one per layer of KIND 0 with a map; the game step updates each once per step (the
// script's speed, colour and move tweens, then the scroll); the play-area pass draws its map.
// Application thread only.
#include <array>
#include <cstdint>

#include "QD/runtime/zt_units.hpp"

class QD_SCROLL;
class ZT_DEVICE;
class ZT_GAME;
struct QD_SCROLL_TIP;
struct QD_STAGE_PRIO;

// The draw request of a tile map: position in whole pixels, depth, states and colours.
struct ZT_TILEMAP_PARAM {
    const QD_SCROLL* map = nullptr;
    float x = 0.0f;
    float y = 0.0f;
    float depth = 0.0f;
    std::int32_t blend = 0;
    std::int32_t filter = 0;
    std::int32_t addressMode = 0;
    bool wrap = false;
    std::uint32_t colour = 0xFFFFFFFFu;
    std::uint32_t offset = 0;
};

// A tween's frame counter: count steps up to frames.
struct ZT_BG_TWEEN {
    bool active = false;
    std::int32_t count = 0;
    std::int32_t frames = 0;

    // Counts one step and answers t = count / frames (1 for frames of 0 or less); ends the tween
    // when count reaches frames.
    float Advance() noexcept;
};

// Easing of a move tween (types 1 to 6; others linear).
float ZT_BgEase(std::int32_t type, float t) noexcept;

// The most tiles the play area's layers visit in one frame (a layer's whole visible range counts,
// present or not): at 640 x 480, 64 layers of 8 x 8 tiles; at 4096 x 2304, 7 of 16 x 16.
inline constexpr std::int64_t ZT_MAX_TILES_PER_FRAME = 262144;

class ZT_BG {
public:
    // Vertices of the tile draw's own buffer; pending ones are drawn at kFlushAt.
    static constexpr std::int32_t kVertices = 1024;
    static constexpr std::int32_t kFlushAt = 1018;

    ZT_BG(ZT_GAME* owner, const QD_SCROLL* scroll, QD_STAGE_PRIO* prio);

    // The tweens, then the scroll by ScrollSpeed unless the game's time stop holds a layer that
    // does not ignore it.
    void Update();
    // The tile word under the play-field point, null outside the map (a point left of or above
    // the map wraps round; one right of or below it does not). eighths receives the point's
    // position inside the tile, 0 to 7 on each axis.
    const QD_SCROLL_TIP* GetTip(float x, float y, std::array<std::int32_t, 2>& eighths) const;
    // Draws the visible part of the request's map on a screen of the device's size.
    static void Draw(ZT_DEVICE& device, const ZT_TILEMAP_PARAM& request);
    // The tiles Draw visits for the map on that device's screen: 0 for a map without tiles.
    static std::int64_t VisibleTiles(const ZT_DEVICE& device, const QD_SCROLL* map);

    // Tweens as the script's background commands start them.
    void StartSpeedTween(ZT_FLOAT2 to, std::int32_t frames);
    void StartColourTween(std::uint32_t toArgb, std::int32_t frames);
    void StartMoveTween(ZT_FLOAT2 to, std::int32_t frames, std::int32_t easing, bool stopAfter);

    ZT_FLOAT2 StartPos;
    ZT_FLOAT2 ScrollPos;
    ZT_FLOAT2 ScrollSpeed; // pixels per step, subtracted from ScrollPos
    std::uint32_t Colour = 0;
    float Depth = 0.0f;

    ZT_BG_TWEEN speedTween;
    ZT_FLOAT2 speedFrom, speedTo;
    ZT_BG_TWEEN colourTween;
    ZT_COLOR4 colourFrom{}, colourTo{}; // blue, green, red, alpha, 0..1
    ZT_BG_TWEEN moveTween;
    bool moveEased = false;
    bool stopAfterMove = false;
    ZT_FLOAT2 moveFrom, moveTo;
    std::int32_t easing = 0;

    ZT_GAME* Game = nullptr;
    const QD_SCROLL* Map = nullptr;
    QD_STAGE_PRIO* Layer = nullptr;
    bool Visible = true;
    std::int32_t Collision = 0; // the layer's HITMY
};
