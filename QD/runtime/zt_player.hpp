#pragma once
// ZT_PLAYER: the runtime state of one player during a game, owned by the runtime manager's
// player list. Here is the part the manager and option steering use: the ship, the counters, the
// input masks, the rotation, the motion angle, the two position histories and the option slots.
// Weapons, gauges and the per-step update come with the player ship runtime.
// Application thread only.
#include <array>
#include <cstdint>

#include "QD/runtime/zt_option_slot.hpp"
#include "QD/runtime/zt_units.hpp"

class QD_PLAYER;
class ZT_GAME;
struct ZT_OBJECT;

class ZT_PLAYER {
public:
    static constexpr std::int32_t kHistory = 256;
    static constexpr std::int32_t kOptions = 8;
    // Button keys of the definition used by option steering.
    static constexpr std::int32_t kButtonSwitch = 8;
    static constexpr std::int32_t kButtonReverse = 14;

    // A zeroed player bound to its owner and definition, with both histories cleared.
    ZT_PLAYER(ZT_GAME* owner, const QD_PLAYER* definition);
    ZT_PLAYER(const ZT_PLAYER&) = delete;
    ZT_PLAYER& operator=(const ZT_PLAYER&) = delete;

    // Fills both position histories with (-9999, 9999).
    void ClearHistories() noexcept;
    // Pushes a position into history A (every step) or B (when the ship moved), newest first.
    void PushHistoryA(ZT_FLOAT2 pos) noexcept;
    void PushHistoryB(ZT_FLOAT2 pos) noexcept;
    // The position `delay` entries back (0 newest); the oldest kept one beyond the history.
    ZT_FLOAT2 HistoryA(std::int32_t delay) const noexcept;
    ZT_FLOAT2 HistoryB(std::int32_t delay) const noexcept;
    // Whether the definition's button key k (a button number 1 to 24, else none) is in the mask.
    bool ButtonIn(std::uint32_t mask, std::int32_t key) const noexcept;

    ZT_GAME* game = nullptr;
    const QD_PLAYER* def = nullptr;
    ZT_OBJECT* ship = nullptr;
    std::int32_t score = 0, remains = 0, bombs = 0, money = 0, continues = 0;
    std::uint32_t held = 0, pressed = 0, released = 0, previousHeld = 0;
    std::int32_t motionAngle = 0;
    std::int32_t rotation = 0; // 0, or 1 for a ship turned by 90 degrees
    std::int32_t stepsSinceShot = 0;
    std::array<ZT_OPTION_SLOT, kOptions> options;

private:
    std::array<ZT_FLOAT2, kHistory> m_historyA{};
    std::array<ZT_FLOAT2, kHistory> m_historyB{};
};
