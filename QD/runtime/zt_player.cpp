#include "QD/runtime/zt_player.hpp"

#include <algorithm>
#include <cstring>

#include "QD/qd_player.hpp"

namespace {

void Push(std::array<ZT_FLOAT2, ZT_PLAYER::kHistory>& history, ZT_FLOAT2 pos) noexcept {
    std::memmove(&history[1], &history[0], sizeof(ZT_FLOAT2) * (history.size() - 1));
    history[0] = pos;
}

} // namespace

ZT_PLAYER::ZT_PLAYER(ZT_GAME* owner, const QD_PLAYER* definition) : game(owner), def(definition) {
    ClearHistories();
}

void ZT_PLAYER::ClearHistories() noexcept {
    m_historyA.fill(ZT_FLOAT2{-9999.0f, 9999.0f});
    m_historyB.fill(ZT_FLOAT2{-9999.0f, 9999.0f});
}

void ZT_PLAYER::PushHistoryA(ZT_FLOAT2 pos) noexcept { Push(m_historyA, pos); }
void ZT_PLAYER::PushHistoryB(ZT_FLOAT2 pos) noexcept { Push(m_historyB, pos); }

// A delay from the data past the history reads the oldest entry rather than past the end.
ZT_FLOAT2 ZT_PLAYER::HistoryA(std::int32_t delay) const noexcept {
    return m_historyA[static_cast<std::size_t>(std::clamp(delay, 0, kHistory - 1))];
}
ZT_FLOAT2 ZT_PLAYER::HistoryB(std::int32_t delay) const noexcept {
    return m_historyB[static_cast<std::size_t>(std::clamp(delay, 0, kHistory - 1))];
}

bool ZT_PLAYER::ButtonIn(std::uint32_t mask, std::int32_t key) const noexcept {
    if (def == nullptr || key < 0 || key >= QD_PLAYER::kButtons) {
        return false;
    }
    const std::int32_t button = def->BUTTON[static_cast<std::size_t>(key)];
    return button >= 1 && button <= 24 && (mask & (1u << (button - 1))) != 0;
}
