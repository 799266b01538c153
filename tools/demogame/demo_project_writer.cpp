// The project data writer. The data model has only a reader for the project's own keys, so this
// mirrors its tables: the root keys the demo relies on, in reading order, then QDDVER, the STAGE
// and ETC children, the managers and GUIDCOUNTER. Keys left out read as the reader's defaults.
#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"
#include "QD/qd_project.hpp"
#include "tools/demogame/demo_game.hpp"

namespace demogame {

// Turns a project in memory into a tree of keys and child nodes. WriteDemoProjectTree writes the
// plain settings at the root, then the STAGE and ETC children, and then the managers grouped by
// kind in the order of this table, where 8 and 9 come before 5. References are stored as bare
// GUIDs, without their pointers. A manager whose kind is missing from the table would not be
// written at all.
const std::int32_t kKindOrder[15] = {1, 2, 3, 4, 8, 9, 5, 6, 7, 10, 11, 12, 13, 14, 15};

namespace {

// Writes the count first and then the GUIDs under keys numbered from 0. An empty list leaves a
// count of 0 and no entries.
void WriteList(QD_NODE& node, const char* countKey, const char* entryFormat, const QD_ARRAY<QD_MNG_REF>& list) {
    node.WriteInt(countKey, list.Count());
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        node.WriteInt(QD_KeyName(entryFormat, i), list[i].GUID);
    }
}

void WriteRootKeys(const QD_PROJECT& p, QD_NODE& root) {
    // The first element spells out std::pair so that the list's type can be deduced; the braced
    // ones after it convert to that type. All fields in one list must therefore share a type,
    // which is why strings, integers and references have separate loops. Pointers to the fields
    // save copying them.
    for (auto [key, field] : {std::pair{"TITLE", &p.TITLE}, {"EXENAME", &p.EXENAME}, {"SAVEFOLDER", &p.SAVEFOLDER},
                              {"GAMEOVER", &p.GAMEOVER}, {"CONTINUE", &p.CONTINUE}, {"COUNTDOWN", &p.COUNTDOWN},
                              {"PAUSE", &p.PAUSE}}) {
        root.WriteString(key, *field);
    }
    for (auto [key, field] : {std::pair{"MAXNORMAL", &p.MAXNORMAL}, {"MAXCRITICAL", &p.MAXCRITICAL},
                              {"OGGBUFFER", &p.OGGBUFFER}, {"OUTOFBORDER", &p.OUTOFBORDER},
                              {"SHOOTBORDER", &p.SHOOTBORDER}, {"PLAYW", &p.PLAYW}, {"PLAYH", &p.PLAYH},
                              {"SCREENW", &p.SCREENW}, {"SCREENH", &p.SCREENH}, {"SCREENR", &p.SCREENR},
                              {"FPS", &p.FPS}}) {
        root.WriteInt(key, *field);
    }
    for (auto [key, ref] : {std::pair{"SYSTEMFONT", &p.SYSTEMFONT}, {"MAINLAYOUT", &p.MAINLAYOUT},
                            {"DEFSCRIPT", &p.DEFSCRIPT}, {"DEFSEEXP", &p.DEFSEEXP}, {"SEPAUSE", &p.SEPAUSE},
                            {"OVERBGM", &p.OVERBGM}}) {
        root.WriteInt(key, ref->GUID);
    }
    root.WriteBool("SCRCENTER", p.SCRCENTER);
    root.WriteBool("NOFADEIN", p.NOFADEIN);
    root.WriteBool("NAMEINPUT", p.NAMEINPUT);
    root.WriteBool("EXECREPLAY", p.EXECREPLAY);
    root.WriteString("RANKINGDEFAULT", p.RANKINGDEFAULT);
    root.WriteInt("RANKINGMETHOD", p.RANKINGMETHOD);
    root.WriteInt("SCOREDEFAULT", p.SCOREDEFAULT);
    root.WriteBool("AUTORESO", p.AUTORESO);
    root.WriteInt("MOUSECLIP", p.MOUSECLIP);
    root.WriteFloat("GRAVITYX", p.GRAVITYX);
    root.WriteFloat("GRAVITYY", p.GRAVITYY);
    root.WriteInt("VELOCITYIT", p.VELOCITYIT);
    root.WriteInt("POSITIONIT", p.POSITIONIT);
    root.WriteBool("AUTODEMO", p.AUTODEMO);
    root.WriteBool("NODEMOSOUND", p.NODEMOSOUND);
    root.WriteInt("AUTOSEC", p.AUTOSEC);
    root.WriteInt("DEMOSEC", p.DEMOSEC);
    root.WriteString("VERSION", p.VERSION);
    root.WriteBool("VSYNC", p.VSYNC);
    root.WriteBool("FULLSCREEN", p.FULLSCREEN);
    root.WriteBool("CRTEFFECT", p.CRTEFFECT);
    root.WriteInt("LANG", p.LANG);
    root.WriteInt("VOLBGM", p.VOLBGM);
    root.WriteInt("VOLSE", p.VOLSE);
    root.WriteInt("BTNNUM", p.BTNNUM);
    root.WriteBool("STEAM", p.STEAM);
    root.WriteInt("QDDVER", kDataVersion);
}

void WriteStageChild(const QD_PROJECT& p, QD_NODE& node) {
    for (auto [key, ref] : {std::pair{"STAGETITLE", &p.STAGETITLE}, {"STAGERANKING", &p.STAGERANKING},
                            {"STAGEPLAYER", &p.STAGEPLAYER}, {"STAGEOP", &p.STAGEOP}, {"STAGEED", &p.STAGEED},
                            {"STAGEOVER", &p.STAGEOVER}}) {
        node.WriteInt(key, ref->GUID);
    }
    // The demo's two stages give STAGENUM 2, then STAGE0000 and STAGE0001.
    WriteList(node, "STAGENUM", "STAGE%04d", p.stages);
}

void WriteEtcChild(const QD_PROJECT& p, QD_NODE& node) {
    node.WriteInt("VER", 2); // button numbers in the current numbering
    WriteList(node, "SPRITENUM", "SPRITE%04d", p.sprites);
    WriteList(node, "PLAYERNUM", "PLAYER%04d", p.players);
    for (std::size_t i = 0; i < p.PARAM.size(); ++i) {
        // The index is a size_t, so the format needs %zu where the lists above use %d. The demo's
        // score cap, fourth in PARAM, lands under PARAM0003.
        node.WriteInt(QD_KeyName("PARAM%04zu", i), p.PARAM[i]);
    }
    for (std::size_t i = 0; i < p.BUTTON.size(); ++i) {
        node.WriteInt(QD_KeyName("BUTTON%02zu", i), p.BUTTON[i]);
    }
}

} // namespace

void WriteDemoProjectTree(const QD_PROJECT& project, QD_NODE& root) {
    WriteRootKeys(project, root);
    WriteStageChild(project, *root.CreateChild("STAGE"));
    WriteEtcChild(project, *root.CreateChild("ETC"));
    // One pass over all managers for each kind: managers of the same kind keep their order in the
    // project, and their numbering restarts at 0.
    for (const std::int32_t kind : kKindOrder) {
        std::int32_t count = 0;
        for (const QD_MNG* mng : project.managers) {
            if (mng->kind == kind) {
                // The name takes the count before it is raised, so the first manager of kind 4
                // becomes MNG_04_0000.
                mng->Save(*root.CreateChild(QD_KeyName("MNG_%02d_%04d", kind, count++)));
            }
        }
        // Written after the children, when the count is known, and also for a kind with no
        // managers, which gets 0.
        root.WriteInt(QD_KeyName("MNGNUM_%02d", kind), count);
    }
    root.WriteInt("GUIDCOUNTER", project.GUIDCOUNTER);
}

} // namespace demogame
