// The demo's archive entries: the project tree as entry 0, then the pictures, sounds and music
// the assets name.
#include <map>

#include "QD/qd_node.hpp"
#include "QD/qd_project.hpp"
#include "framework/core/base/error.hpp"
#include "framework/core/text/unicode.hpp"
#include "tools/demogame/demo_audio.hpp"
#include "tools/demogame/demo_game.hpp"
#include "tools/demogame/demo_large.hpp"
#include "tools/demogame/demo_media.hpp"

namespace demogame {

namespace {

hvn::Error BuildError(const std::string& text) {
    return hvn::Error(hvn::Unicode::FromUTF8("demogame: " + text));
}

bool IsAudio(const std::string& name) { return name.rfind("se/", 0) == 0 || name.rfind("bgm/", 0) == 0; }

} // namespace

std::vector<std::pair<std::string, Bytes>> BuildDemoEntries(const BuildOptions& options) {
    if (options.large != 0 && !IsLargeFactor(options.large)) {
        throw BuildError("the large game's size factor is 1, 2 or 4");
    }
    QD_PROJECT project;
    BuildDemoProject(project, options.large);

    QD_NODE root;
    WriteDemoProjectTree(project, root);
    Bytes tree(static_cast<std::size_t>(root.GetSize()));
    root.Serialize(tree.data());

    std::vector<std::pair<std::string, Bytes>> entries;
    entries.emplace_back(kProjectEntryName, std::move(tree));

    const std::map<std::string, Bytes (*)()> pictures = {{"img/main.png", &DrawMainBank0},
                                                         {"img/main1.png", &DrawMainBank1},
                                                         {"img/sea.png", &DrawSeaTiles},
                                                         {"img/fort.png", &DrawFortTiles}};
    QD_FILE_LIST files;
    for (const QD_MNG* mng : project.managers) {
        mng->CollectFiles(files);
    }
    std::map<std::string, Bytes> large;
    if (options.large != 0) {
        for (auto& [name, data] : MakeLargeFiles(options.large, options.audio)) {
            large.emplace(name, std::move(data));
        }
    }
    std::map<std::string, bool> packed;
    for (const std::string& name : files) {
        if (packed[name]) {
            continue;
        }
        packed[name] = true;
        Bytes audio;
        if (const auto picture = pictures.find(name); picture != pictures.end()) {
            entries.emplace_back(name, picture->second());
        } else if (const auto made = large.find(name); made != large.end()) {
            entries.emplace_back(name, std::move(made->second));
        } else if (!IsAudio(name)) {
            throw BuildError("no picture is made for \"" + name + "\"");
        } else if (options.audio) {
            if (!MakeAudioFile(name, audio)) {
                throw BuildError("no sound is made for \"" + name + "\"");
            }
            entries.emplace_back(name, std::move(audio));
        }
    }
    return entries;
}

} // namespace demogame
