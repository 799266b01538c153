#pragma once
// ZT_LAYOUT: the runtime instance of a HUD layout. Each part of the definition becomes a
// ZT_LAYOUT_PARTS (or one of its kinds with state of its own: ZT_LAYOUT_SPRITE, ZT_LAYOUT_GAUGE).
// The game step copies the device's input words in and calls Update; the screen-layer pass calls
// Draw. The name-entry switch, the countdown, the highlighted row and the main region are the
// manager's (layoutNameEntry, layoutCountdown, layoutHighlight, layoutRect), which the scenes read.
//
// Every text the HUD shows goes to the text draw as it stands: data formats pass through the safe
// format helper first.
// Application thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QD/runtime/zt_anim.hpp"
#include "QD/runtime/zt_host.hpp"
#include "QD/runtime/zt_text_param.hpp"

class QD_FONT;
class QD_LAYOUT;
class QD_LAYOUT_PARTS;
class QD_LAYOUT_RANKING;
class QD_SPRITE;
class ZT_DEVICE;
class ZT_GAME;
class ZT_LAYOUT;
class ZT_PLAYER;
struct ZT_VERTEX;

class ZT_LAYOUT_PARTS {
public:
    ZT_LAYOUT_PARTS(ZT_LAYOUT& owner, const QD_LAYOUT_PARTS& def) : layout(&owner), type(0), part(&def) {}
    ZT_LAYOUT_PARTS(const ZT_LAYOUT_PARTS&) = delete;
    ZT_LAYOUT_PARTS& operator=(const ZT_LAYOUT_PARTS&) = delete;
    virtual ~ZT_LAYOUT_PARTS() = default;

    virtual void Init() {}
    virtual void Update() {}
    virtual void Draw(ZT_DEVICE& /*device*/) {}

    ZT_LAYOUT* layout;
    std::int32_t type;
    const QD_LAYOUT_PARTS* part;
};

class ZT_LAYOUT_SPRITE final : public ZT_LAYOUT_PARTS {
public:
    using ZT_LAYOUT_PARTS::ZT_LAYOUT_PARTS;
    void Init() override { pattern = 0; }
    void Update() override;
    void Draw(ZT_DEVICE& device) override;

    std::int32_t pattern = 0; // 1-based; 0 none
    ZT_ANIM anim;
};

// A TEXT part: its STRING is the data's and does not change while the game plays, so the text it
// shows is made once, when the part is.
class ZT_LAYOUT_TEXT final : public ZT_LAYOUT_PARTS {
public:
    using ZT_LAYOUT_PARTS::ZT_LAYOUT_PARTS;
    void Init() override;

    std::string shown; // at most ZT_LAYOUT::kMaxText bytes
    std::int32_t made = 0; // times `shown` was made
};

class ZT_LAYOUT_GAUGE final : public ZT_LAYOUT_PARTS {
public:
    using ZT_LAYOUT_PARTS::ZT_LAYOUT_PARTS;
    void Init() override;
    void Update() override;
    void Draw(ZT_DEVICE& device) override;

    std::int32_t inner = 0;
    std::int32_t outer = 0;
    ZT_ANIM innerAnim;
    ZT_ANIM outerAnim;
    float ratio = 0.0f; // 0..1
    bool shown = false;
};

// Cuts a quad (top-left, bottom-left, top-right, bottom-right) to ratio along a gauge direction:
// 0 keeps the left part, 1 the right, 2 the top, 3 the bottom; positions and texture
// coordinates move together.
void ZT_CutGaugeQuad(ZT_VERTEX quad[4], std::int32_t dir, float ratio) noexcept;

class ZT_LAYOUT {
public:
    static constexpr float kDepth = 100.0f;
    static constexpr std::int32_t kMaxText = ZT_TEXT_PARAM::kMaxText;

    ZT_LAYOUT(ZT_GAME& game, const QD_LAYOUT& def);
    ZT_LAYOUT(const ZT_LAYOUT&) = delete;
    ZT_LAYOUT& operator=(const ZT_LAYOUT&) = delete;

    void Update();
    void Draw(ZT_DEVICE& device);

    // The first player, null when none.
    ZT_PLAYER* FirstPlayer() const noexcept;
    // The part's position: RECTX, RECTY, moved with the main region while the manager's
    // moved-region and offset flags are both set.
    void PartPosition(const QD_LAYOUT_PARTS& part, std::int32_t& x, std::int32_t& y) const noexcept;
    // The text as it stands at (x, y) in the part's font (else the system font), colour, depth 100.
    void DrawText(ZT_DEVICE& device, const QD_FONT* font, std::int32_t x, std::int32_t y, std::uint32_t colour,
                  const std::string& text) const;
    // Ranking types one can switch between: min(PLAYERNUM, 10) under RANKINGMETHOD 0, else 1.
    std::int32_t RankingTypes() const noexcept;
    // The type the table shows.
    std::int32_t RankingType() const noexcept;

    bool active = true;
    bool visible = true;
    std::int32_t nameCursor = 0;
    ZT_HOST_WORDS words; // written by the game step before each update
    ZT_GAME* game;
    const QD_LAYOUT* def;
    std::vector<std::unique_ptr<ZT_LAYOUT_PARTS>> parts;

private:
    void UpdateRanking(QD_LAYOUT_RANKING& ranking);
    void UpdateNameEntry(QD_LAYOUT_RANKING& ranking);
    // Starts the closing countdown with the cursor on the last letter.
    void StartCountdown(const QD_LAYOUT_RANKING& ranking);
    void DrawPart(ZT_DEVICE& device, ZT_LAYOUT_PARTS& part);
    void DrawMain(ZT_DEVICE& device, const QD_LAYOUT_PARTS& part);
    void DrawRanking(ZT_DEVICE& device, const QD_LAYOUT_RANKING& ranking);
    void DrawWeaponIcons(ZT_DEVICE& device, const QD_LAYOUT_PARTS& part);
    void DrawPowerUps(ZT_DEVICE& device, const QD_LAYOUT_PARTS& part);
    void DrawVariable(ZT_DEVICE& device, const QD_LAYOUT_PARTS& part);
    void DrawPattern(ZT_DEVICE& device, const QD_SPRITE* sprite, std::int32_t pattern, std::int32_t x,
                     std::int32_t y, std::uint32_t colour, bool translucent) const;
    // Whether the first player can take power-up entry i, asked once a frame however many
    // panels show it.
    bool PowerUpUsable(ZT_PLAYER& player, std::size_t i);

    // What the power-up panels of one frame share; emptied when the layout draws.
    struct POW_FRAME {
        std::vector<std::int8_t> usable;   // per entry: -1 not asked yet, else 0 or 1
        const QD_SPRITE* sprite = nullptr; // the sheet `reach` was measured on
        float reach = 0.0f; // the most a pattern lies left of its pivot; NaN when one runs left
    };
    POW_FRAME m_pow;
};
