// The costly requests of a step, handed to the host once when the step ends.
#include <utility>

#include "QD/qd_project.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_host.hpp"

void ZT_GAME::RequestScreenMode(bool screenSize, bool centre) {
    deferred.screenMode = true;
    deferred.screenSize = screenSize;
    deferred.centre = screenSize ? centre : true;
}

void ZT_GAME::RequestPlayTargets(std::int32_t width, std::int32_t height, bool force) {
    deferred.playTargets = true;
    deferred.forceTargets = deferred.forceTargets || force;
    deferred.targetWidth = width;
    deferred.targetHeight = height;
}

void ZT_GAME::RequestLanguage(std::int32_t index) {
    deferred.language = true;
    deferred.languageIndex = index;
}

std::int32_t ZT_GAME::LanguageIndex() const {
    if (deferred.language) {
        return deferred.languageIndex;
    }
    return host != nullptr ? host->LanguageIndex() : -1;
}

void ZT_GAME::DeletePlayTargets() {
    deferred.playTargets = false;
    deferred.forceTargets = false;
    deferred.madeWidth = -1;
    deferred.madeHeight = -1;
    if (host != nullptr) {
        host->DeletePlayTargets();
    }
}

void ZT_GAME::EndStep() {
    if (host != nullptr && deferred.screenMode) {
        deferred.screenMode = false;
        ++deferred.step.screenModes;
        // The project's size is the last one asked: the host reads it now.
        if (deferred.screenSize) {
            host->ApplyScreenSize(project->SCREENW, project->SCREENH, deferred.centre);
        } else {
            host->ApplyScreenMode();
        }
    }
    if (host != nullptr && deferred.playTargets) {
        deferred.playTargets = false;
        const std::int32_t w = deferred.targetWidth;
        const std::int32_t h = deferred.targetHeight;
        // A stage starts on fresh targets; a script's size that the targets have already keeps them.
        if (std::exchange(deferred.forceTargets, false) || w != deferred.madeWidth || h != deferred.madeHeight) {
            ++deferred.step.playTargets;
            host->CreatePlayTargets(w, h);
            deferred.madeWidth = w;
            deferred.madeHeight = h;
        }
    }
    ApplyMusicRequest();
    ApplySePlays();
    // Loading a language's texts parses its table: once a step, for the last index asked.
    if (host != nullptr && std::exchange(deferred.language, false) &&
        host->LanguageIndex() != deferred.languageIndex) {
        ++deferred.step.languageLoads;
        host->SetLanguage(deferred.languageIndex);
    }
    // The emitters the step's cells removed go now: between steps the list holds live ones only.
    SweepEmitters(false);
    ReleaseEndedStages();
    deferred.CountStep();
}
