#pragma once
// What a step's cells ask of the host that costs far more than the cell: remaking the screen mode
// and its targets, remaking the play targets, closing and opening the music stream, loading
// the texts of another language, and restarting a sound effect's voice. A game's
// data may ask each of them every cell; the step keeps the last request of each kind and hands it
// to the host once, when the step ends (ZT_GAME::EndStep). What the game itself reads (the
// project's sizes, the settings, the current music and its fades) changes at the request.
// Written by the game's request calls (zt_game_requests.cpp), which the commands and the scenes
// make, and emptied by ZT_GAME::EndStep. Application thread only.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "QD/runtime/zt_sound.hpp"

struct ZT_STEP_REQUESTS {
    // The screen mode: the project's screen size or the window settings changed.
    bool screenMode = false;
    bool screenSize = false; // the last request named a screen size (CTRL "Display"), else a setting
    bool centre = false;     // of the last screen-size request

    // The play targets: the last size asked; a stage start remakes them whatever their size.
    bool playTargets = false;
    bool forceTargets = false;
    std::int32_t targetWidth = 0, targetHeight = 0;
    // The size the host last made them; -1 when it holds none.
    std::int32_t madeWidth = -1, madeHeight = -1;

    // The music: the stream that played before this step's first change, closed when the step
    // ends; whether the current stream (ZT_GAME_SOUND::musicStream) still waits to be opened and
    // played, and whether it is open.
    std::unique_ptr<ZT_MUSIC_STREAM> closing;
    bool openMusic = false;
    bool openLoop = false;
    bool pauseAfterOpen = false; // the game paused its music after the request
    bool streamOpen = false;

    // The texts' language: the last index asked (-1 automatic, 0, 1), what the game reads at once.
    bool language = false;
    std::int32_t languageIndex = -1;

    // The sound effects to start, each once, in the order of their first request; the loop is
    // the player's (ZT_SE_PLAYER::playLoop). The players belong to the game.
    std::vector<ZT_SE_PLAYER*> sePlays;

    // What the host was handed since the last step ended, and the most one step has handed it
    // (what the fuzzer holds against its limits).
    struct Counts {
        std::int32_t screenModes = 0, playTargets = 0, musicOpens = 0, languageLoads = 0, seStarts = 0;
    };
    Counts step;
    Counts most;

    // Folds the step's counts into the most and starts the next step's.
    void CountStep() noexcept {
        most.screenModes = std::max(most.screenModes, step.screenModes);
        most.playTargets = std::max(most.playTargets, step.playTargets);
        most.musicOpens = std::max(most.musicOpens, step.musicOpens);
        most.languageLoads = std::max(most.languageLoads, step.languageLoads);
        most.seStarts = std::max(most.seStarts, step.seStarts);
        step = {};
    }
};
