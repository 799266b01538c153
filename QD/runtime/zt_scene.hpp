#pragma once
// The game's scenes, their common sub-states, the scene requests of scripts and options, and what
// a scene handler tells the dispatcher. The numbers are the ones the game has always stored and
// shown (state hashes, runner lines); keep them.
#include <cstdint>

enum class ZT_SCENE : std::int32_t {
    Boot = 0,         // seeds, flags, then the title
    Title = 1,        // STAGETITLE
    Ranking = 2,      // STAGERANKING
    NameEntry = 3,    // STAGERANKING, with the entry
    PlayerSelect = 4, // STAGEPLAYER
    Opening = 5,      // STAGEOP
    Stage = 6,        // the stage sequence
    Ending = 7,       // STAGEED
    ReplayFile = 10,  // a replay file the options named, then the stage sequence
};

constexpr std::int32_t ZT_SceneNumber(ZT_SCENE scene) noexcept { return static_cast<std::int32_t>(scene); }

// A scene's sub-state. 0 starts the scene's stage, 1 runs it; the scene leaves through 999 (its
// usual way on), 998 (the side way out: title and ranking play the loaded demo or replay, player
// select goes back to the title, the ending after a replay goes back to the title or the ranking)
// or 997 (to the ranking: the title's way there, and the ranking's restart).
enum class ZT_SCENE_SUB : std::int32_t {
    Start = 0,
    Running = 1,
    LeaveToRanking = 997,
    LeaveAside = 998,
    Leave = 999,
};

constexpr std::int32_t ZT_SceneSubNumber(ZT_SCENE_SUB sub) noexcept { return static_cast<std::int32_t>(sub); }

// A scene a script (CTRL Various) or the options ask for. Its codes are the script command's
// action numbers, not scene numbers.
enum class ZT_SCENE_REQUEST : std::int32_t {
    None = -1,
    Title = 2,
    PlayerSelect = 3,
    Opening = 4,
    Ending = 5,
    Ranking = 6,
    MainStage = 7,
    AutoDemo = 8,
    ReplayFile = 17,
};

// What a scene handler tells the dispatcher.
enum class ZT_SCENE_RUN : std::int32_t {
    Again = 0, // the scene state changed: run the dispatcher again
    Step = 1,  // the world steps now
};
