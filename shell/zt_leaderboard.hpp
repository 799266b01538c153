#pragma once
// What the score store needs of the Steam wrapper: the leaderboard upload and the wrapper's mode.
// The wrapper itself is not built yet; it will implement this.
#include <cstdint>

class ZT_LEADERBOARD {
public:
    virtual ~ZT_LEADERBOARD() = default;
    // 1 when the wrapper's two built-in leaderboards come before the game's own.
    virtual std::int32_t Mode() const = 0;
    virtual void SetLeaderBoardScore(std::int32_t index, std::int32_t score) = 0;
};
