#pragma once
// Internal pieces of the demo builder: each adds one group of the demo's assets to the project.
#include <cstdint>
#include <vector>

#include "QD/qd_project.hpp"
#include "framework/core/base/error.hpp"
#include "tools/demogame/demo_canvas.hpp"

namespace demogame {

// A new asset of kind T made by the project's factory (so it has the kind's new-asset defaults),
// with the demo's GUID and title.
template <class T>
T& Make(QD_PROJECT& project, std::int32_t id, const char* title) {
    auto* mng = QD_MngCast<T>(project.CreateMng(T::KIND));
    if (mng == nullptr) {
        throw hvn::Error(U"demogame: the factory made no asset of a known kind");
    }
    mng->GUID = id;
    mng->TITLE = title;
    return *mng;
}

void AddMainSprite(QD_PROJECT& project);
// The font's sheet is built in: its PNG bytes travel in the project data.
void AddFontSprite(QD_PROJECT& project, const Bytes& sheetPng);
void AddSounds(QD_PROJECT& project);
void AddScrollMaps(QD_PROJECT& project);
void AddPlayer(QD_PROJECT& project);
void AddStages(QD_PROJECT& project);
void AddBarrages(QD_PROJECT& project);
// The eleven task scripts, cell by cell.
void AddScripts(QD_PROJECT& project);
// A script that plays the sounds in turn, `interval` frames apart, then halts.
void AddSoundPlayerScript(QD_PROJECT& project, std::int32_t id, const std::vector<std::int32_t>& sounds,
                          std::int32_t interval);
void AddCharacters(QD_PROJECT& project);
void AddGroups(QD_PROJECT& project);
void AddFont(QD_PROJECT& project);
void AddPaths(QD_PROJECT& project);
void AddLayouts(QD_PROJECT& project);

} // namespace demogame
