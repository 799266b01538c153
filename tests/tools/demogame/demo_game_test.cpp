// The demo game as built into a scratch folder: its archive, its project data read back through the
// data model, and the references, collected objects and measures the game relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "QD/qd_archive.hpp"
#include "QD/qd_font.hpp"
#include "QD/qd_group.hpp"
#include "QD/qd_layout.hpp"
#include "QD/qd_layout_ranking.hpp"
#include "QD/qd_layout_sprite.hpp"
#include "QD/qd_layout_text.hpp"
#include "QD/qd_loader.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_player.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_script.hpp"
#include "QD/qd_sprite.hpp"
#include "QD/qd_stage.hpp"
#include "framework/core/io/byte_array.hpp"
#include "framework/core/base/error.hpp"
#include "framework/media/image_format_png.hpp"
#include "tools/demogame/demo_game.hpp"
#include "tools/demogame/demo_replay.hpp"
#include "tests/support/scratch_subfolder.hpp"

namespace demo_game_test {

using demogame::Bytes;
namespace g = demogame::guid;

// A file that cannot be opened gives an empty result, not an error, so a caller that compares two
// files has to rule out empty ones first.
Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The serialised form of a tree, which lets two trees be compared byte by byte, including the
// order of their keys and children.
Bytes ImageOf(const QD_NODE& node) {
    Bytes bytes(static_cast<std::size_t>(node.GetSize()));
    node.Serialize(bytes.data());
    return bytes;
}

// The demo built once for the whole suite: its archive file and its entries.
class DemoGame : public testing::Test {
protected:
    // The folder comes first because the archive is written into it. The entries are built a
    // second time in memory with the same options; they lack the replay, which only the archive
    // holds.
    static void SetUpTestSuite() {
        s_dir = new hvn::test::ScratchSubfolder("demogame");
        s_archive = demogame::WriteDemoArchive(s_dir->path.string(), {});
        s_entries = demogame::BuildDemoEntries({});
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }

    // Entry 0 parsed; the image stays alive with the fixture.
    const QD_NODE& Tree() {
        const Bytes& tree = s_entries.at(0).second;
        // The entry's bytes are copied into 32-bit words so that the parser gets storage aligned
        // to four bytes. The word count is rounded up: 10 bytes need (10 + 3) / 4 = 3 words.
        m_aligned.assign((tree.size() + 3) / 4, 0);
        std::memcpy(m_aligned.data(), tree.data(), tree.size());
        // Parse returns how many bytes it took, so this also fails when data is left over behind
        // the tree.
        EXPECT_EQ(m_root.Parse(m_aligned.data(), tree.size()), static_cast<std::int32_t>(tree.size()));
        return m_root;
    }

    // A project loaded from entry 0 and linked, as the player has it at game start.
    QD_PROJECT& RuntimeProject() {
        // The mode has to be set before Load, since it decides how the assets are read. Link comes
        // last, as it can only resolve references to assets that are already loaded.
        m_project.runtimeMode = true;
        m_project.Load(Tree());
        m_project.Link();
        return m_project;
    }

    // GoogleTest makes a new fixture object for each test, so these shared results have to be
    // static. Tests should only read them, or the outcome would depend on the order they run in.
    static hvn::test::ScratchSubfolder* s_dir;
    static std::string s_archive;
    static std::vector<std::pair<std::string, Bytes>> s_entries;

    // Declared before the root and the project so that it is destroyed after both of them.
    std::vector<std::uint32_t> m_aligned;
    QD_NODE m_root{QD_NODE::NoBuffer{}};
    QD_PROJECT m_project;
};

hvn::test::ScratchSubfolder* DemoGame::s_dir = nullptr;
std::string DemoGame::s_archive;
std::vector<std::pair<std::string, Bytes>> DemoGame::s_entries;

TEST_F(DemoGame, TwoBuildsGiveIdenticalArchives) {
    const hvn::test::ScratchSubfolder other("demogame");
    // The test does not create the nested folder, so the builder has to. The different path also
    // shows that no part of the output location ends up in the archive.
    const std::string path = demogame::WriteDemoArchive((other.path / "nested").string(), {});
    EXPECT_EQ(std::filesystem::path(path).filename(), "kortemvalise.DAT");
    const Bytes first = ReadFile(s_archive);
    // Without this, two files that could not be read would both be empty and compare equal.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(ReadFile(path), first);
}

// The plain demo's files as they were made before the builder learnt the large game: options it
// does not ask for change none of its bytes (the replay, recorded on them, then stays the same
// too). A deliberate change to the demo changes this digest with it.
TEST_F(DemoGame, ThePlainDemoKeepsItsBytes) {
    std::uint64_t digest = 0xcbf29ce484222325u; // 64-bit FNV-1a of each name, its size and its bytes
    const auto add = [&digest](const std::uint8_t* bytes, std::size_t count) {
        // Exclusive-or first, then multiply, as FNV-1a demands. The product is meant to wrap at 64
        // bits.
        for (std::size_t i = 0; i < count; ++i) digest = (digest ^ bytes[i]) * 0x100000001b3u;
    };
    for (const auto& [name, data] : s_entries) {
        // The name's closing zero is hashed too, so a name cannot run into what follows it
        // unnoticed.
        add(reinterpret_cast<const std::uint8_t*>(name.c_str()), name.size() + 1);
        // A fixed 64-bit type keeps the digest the same where std::size_t is narrower. The bytes
        // go in as they lie in memory, so the expected value holds for little-endian machines.
        const std::uint64_t size = data.size();
        add(reinterpret_cast<const std::uint8_t*>(&size), sizeof size);
        add(data.data(), data.size());
    }
    EXPECT_EQ(digest, 0xfa9483cb55fbe65fu);
}

TEST_F(DemoGame, WithoutAudioNoSoundOrMusicIsPacked) {
    demogame::BuildOptions options;
    options.audio = false;
    std::vector<std::string> names;
    for (const auto& [name, data] : demogame::BuildDemoEntries(options)) {
        names.push_back(name);
    }
    const std::vector<std::string> expected = {demogame::kProjectEntryName, "img/main.png", "img/main1.png",
                                               "img/sea.png", "img/fort.png"};
    // Comparing vectors pins the order as well as the names: project data first, then the
    // pictures.
    EXPECT_EQ(names, expected);
}

TEST_F(DemoGame, ArchiveMountsAndServesEveryEntry) {
    // The project data, then every picture, sound and music file the assets name, each once.
    std::vector<std::string> names;
    for (const auto& [name, data] : s_entries) {
        names.push_back(name);
    }
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names[0], demogame::kProjectEntryName);
    // A set drops repeated names, so comparing its size with the list's size below reveals a file
    // packed twice.
    const std::set<std::string> media(names.begin() + 1, names.end());
    const std::set<std::string> expected = {
        "img/main.png", "img/main1.png",  "img/sea.png",   "img/fort.png",  "se/shot.wav",  "se/eshot.wav",
        "se/expl.wav",  "se/bigexpl.wav", "se/item.wav",   "se/bomb.wav",   "se/pause.wav", "se/cursor.wav",
        "se/ok.wav",    "se/cancel.wav",  "se/death.wav",  "bgm/title.ogg", "bgm/stage.ogg", "bgm/boss.ogg"};
    EXPECT_EQ(media, expected);
    EXPECT_EQ(media.size(), names.size() - 1) << "each file once";

    // The order is mount, start the loader, read, stop the loader, unmount. The archive list is
    // shared by the whole process, so a test that left an archive mounted would break the count of
    // one below.
    ASSERT_TRUE(QD_ARCHIVE::Mount(s_archive.c_str()));
    QD_LOADER::Start();
    {
        // The archive list is looked at only under the loader's lock. The inner block ends the
        // lock before any file is requested further down.
        std::lock_guard lock(QD_LOADER::Lock());
        ASSERT_EQ(QD_LOADER::Archives().size(), 1u);
        const QD_ARCHIVE& archive = *QD_LOADER::Archives()[0];
        // The recorded demo replay comes last.
        EXPECT_EQ(archive.EntryCount(), static_cast<std::int32_t>(s_entries.size()) + 1);
        // With the project data and 18 media files there are 19 built entries, so both the entry
        // count and the check word have to be 20 with the replay.
        EXPECT_EQ(archive.CheckWord(), s_entries.size() + 1);
        const QD_ARCHIVE_ENTRY* demo = QD_ARCHIVE::FindEntry(&archive, demogame::kDemoEntryName);
        ASSERT_NE(demo, nullptr);
        // Comparing addresses proves the position: the replay sits right behind the built entries,
        // whose indexes therefore stay as they were in the build.
        EXPECT_EQ(demo, &archive.Entries()[s_entries.size()]);
        for (std::size_t i = 0; i < s_entries.size(); ++i) {
            const QD_ARCHIVE_ENTRY* entry = QD_ARCHIVE::FindEntry(&archive, s_entries[i].first);
            ASSERT_NE(entry, nullptr) << s_entries[i].first;
            // Looking a name up has to lead to the very slot it was built in, so an archive that
            // reordered its entries would fail here.
            EXPECT_EQ(entry, &archive.Entries()[i]) << s_entries[i].first;
        }
    }
    for (const auto& [name, data] : s_entries) {
        EXPECT_EQ(QD_ARCHIVE::GetFileSize(name.c_str()), static_cast<std::int32_t>(data.size())) << name;
        QD_BUFFER slot;
        // The slot is read right after this call, so a request made with true has to have finished
        // loading by the time it returns.
        ASSERT_NE(QD_ARCHIVE::Request(name.c_str(), &slot, true), -1) << name;
        ASSERT_NE(slot, nullptr) << name;
        // Compares only as many bytes as the source has; the size check above covers a file that
        // is too long.
        EXPECT_TRUE(std::equal(data.begin(), data.end(), slot.get())) << name;
    }
    QD_LOADER::Stop();
    QD_ARCHIVE::Unmount(s_archive.c_str());
}

TEST_F(DemoGame, ProjectDataReadsBackIntoTheSameProject) {
    const QD_NODE& root = Tree();
    QD_PROJECT project; // editor mode: every key of every asset is read
    project.Load(root);
    QD_NODE again;
    // Loads and writes the whole project once and compares the bytes with entry 0. A key that is
    // lost, added or moved on the way makes the images differ, even where the loaded values look
    // right.
    demogame::WriteDemoProjectTree(project, again);
    EXPECT_EQ(ImageOf(again), s_entries[0].second) << "the loaded project writes a different tree";

    // A wrong value that is read and written consistently survives the round trip, so the settings
    // play depends on are also pinned one by one.
    EXPECT_EQ(project.TITLE, "DEMO SHOOTER");
    // The archive's name has to be EXENAME with .DAT behind it, so changing one of them without
    // the other fails here.
    EXPECT_EQ(project.EXENAME + ".DAT", demogame::kArchiveName);
    EXPECT_EQ(QD_ReadInt(root, "QDDVER", 0), 0x1000);
    EXPECT_EQ(project.RANKINGDEFAULT, "NONAME");
    EXPECT_EQ(project.SHOOTBORDER, -16);
    EXPECT_FALSE(project.CRTEFFECT);
    EXPECT_FALSE(project.FULLSCREEN);
    EXPECT_EQ(project.PLAYH, 448);
    EXPECT_EQ(project.GRAVITYY, 0.0f) << "the reader's default is 9.8";
    EXPECT_EQ(project.VELOCITYIT, 6);
    EXPECT_EQ(project.POSITIONIT, 2);
    EXPECT_EQ(project.LANG, 0);
    EXPECT_EQ(project.BTNNUM, 10);
    EXPECT_TRUE(project.AUTODEMO);
    EXPECT_TRUE(project.VSYNC);
    EXPECT_EQ(project.SYSTEMFONT.GUID, g::FONT_MAIN);
    ASSERT_EQ(project.sprites.Count(), 2);
    EXPECT_EQ(project.sprites[0].GUID, g::SPR_FONT) << "the font is preloaded first";
    EXPECT_EQ(project.BUTTON, (std::array<std::int32_t, 8>{7, 0, 0, 0, 1, 2, 8, 3}));
    EXPECT_EQ(project.PARAM, (std::array<std::int32_t, 4>{2, 3, 2, 99999999}));
    EXPECT_EQ(project.GUIDCOUNTER, demogame::kGuidCounter);

    // The number of assets of each kind. They add up to 59, the total that the test of the saved
    // nodes expects, so a new asset changes both places.
    const std::map<std::int32_t, std::int32_t> counts = {{1, 2},  {2, 11}, {3, 3},  {4, 1},  {5, 2},
                                                         {6, 5},  {7, 0},  {8, 3},  {9, 11}, {10, 12},
                                                         {11, 2}, {12, 1}, {13, 4}, {14, 2}, {15, 0}};
    for (const auto& [kind, count] : counts) {
        // The default of -1 tells a missing key from a stored 0, which kinds 7 and 15 need.
        EXPECT_EQ(QD_ReadInt(root, QD_KeyName("MNGNUM_%02d", kind), -1), count) << "kind " << kind;
    }
    // The manager list follows the reading order 1, 2, 3, 4, 8, 9, 5, 6, 7, 10, ...
    std::vector<std::int32_t> order;
    for (const QD_MNG* mng : project.managers) {
        // Only a change of kind is noted, so 1, 1, 2, 2 becomes 1, 2. A kind that came back later
        // would appear twice and fail, which also proves that managers of one kind lie together.
        // Kinds 7 and 15 have no assets and so do not show up.
        if (order.empty() || order.back() != mng->kind) {
            order.push_back(mng->kind);
        }
    }
    EXPECT_EQ(order, (std::vector<std::int32_t>{1, 2, 3, 4, 8, 9, 5, 6, 10, 11, 12, 13, 14}));
}

TEST_F(DemoGame, EveryAssetSavesTheNodeItWasLoadedFrom) {
    const QD_NODE& root = Tree();
    // Each asset is loaded on its own and never linked, so what it saves cannot depend on the
    // other assets or on resolved pointers.
    QD_PROJECT scratch;
    std::map<std::int32_t, std::int32_t> next; // children of a kind are numbered from 0
    std::int32_t checked = 0;
    for (const QD_NODE* child : root.Children()) {
        const std::int32_t kind = QD_ReadInt(*child, "MNGID", 0);
        if (kind == 0) {
            continue; // STAGE and ETC
        }
        QD_MNG* mng = scratch.CreateMng(kind);
        ASSERT_NE(mng, nullptr);
        mng->Load(*child);
        QD_NODE parent;
        // Rebuilds the child's key from its kind and a running number: the third asset of kind 2
        // becomes MNG_02_0002. The map starts each new kind at 0.
        QD_NODE* saved = parent.CreateChild(QD_KeyName("MNG_%02d_%04d", kind, next[kind]++));
        // A different id means that the children are not stored in the numbering rebuilt here, and
        // comparing contents would then pair the wrong assets.
        ASSERT_EQ(saved->Id(), child->Id()) << "children are stored kind by kind in order";
        mng->Save(*saved);
        EXPECT_EQ(ImageOf(*saved), ImageOf(*child)) << mng->TITLE;
        ++checked;
    }
    // Guards against a loop that skips everything and passes; 59 is the sum of the counts per kind
    // in the project test.
    EXPECT_EQ(checked, 59);
}

// ---- references ------------------------------------------------------------------------------

struct Lint {
    // A non-zero GUID must resolve to a manager of the kind (and, for a real GUID, that GUID).
    void Expect(std::int32_t guid, const QD_MNG* mng, std::int32_t kind, const std::string& where) {
        // Zero stands for no reference. It is neither a fault nor counted, so callers can hand
        // over optional fields without testing them first.
        if (guid == 0) {
            return;
        }
        ++checked;
        // A GUID of -20 or lower may resolve to a manager whose own GUID differs, so only the kind
        // is compared for it. From -19 upwards the GUID has to match as well.
        if (mng == nullptr) {
            faults.push_back(where + ": GUID " + std::to_string(guid) + " resolves to nothing");
        } else if (mng->kind != kind || (guid > -20 && mng->GUID != guid)) {
            faults.push_back(where + ": GUID " + std::to_string(guid) + " resolves to kind " + std::to_string(mng->kind));
        }
    }
    // Takes the pointer stored in the reference, so it is meaningful only after the project has
    // been linked.
    void Expect(const QD_MNG_REF& ref, std::int32_t kind, const std::string& where) { Expect(ref.GUID, ref.mng, kind, where); }

    std::int32_t checked = 0;
    // Faults are gathered instead of asserted at once, so that one run lists every broken
    // reference with its place.
    std::vector<std::string> faults;
};

// Which parameters hold a GUID depends on the cell's GROUP and INDEX, and cells of other types are
// passed over. A new cell type that refers to an asset needs its own branch here, or its
// references go unchecked.
void LintScript(Lint& lint, const QD_SCRIPT& script) {
    lint.Expect(script.INHERITANCE, script.inherited, QD_KIND_SCRIPT, script.TITLE + " inheritance");
    for (const QD_SHEET& sheet : script.sheets) {
        for (const QD_LOGIC& c : sheet.cells) {
            const std::string where = script.TITLE + " sheet " + std::to_string(sheet.number) + " cell " +
                                      std::to_string(c.GROUP) + "/" + std::to_string(c.INDEX);
            if (c.GROUP == QD_LOGIC_ATTACK && c.INDEX == 0) {
                EXPECT_EQ(c.PARAM[15], 1) << where << ": shots use the current layout";
                // For this cell type the linked managers are in refA and refB, whereas the
                // branches below ask ParamRef.
                lint.Expect(c.PARAM[2], c.refA, QD_KIND_OBJECT, where + " bullet");
                lint.Expect(c.PARAM[4], c.refB, QD_KIND_SOUND, where + " sound");
            } else if (c.GROUP == QD_LOGIC_ATTACK && c.INDEX == 1) {
                // The slot passed to ParamRef is the parameter's index plus an offset that depends
                // on the cell type: 10 here, so PARAM[2] is found under 12 and PARAM[4] under 14.
                // The sound cells use 8, the move and control cells 4.
                lint.Expect(c.PARAM[0], c.ParamRef(10), QD_KIND_DANMAK, where + " pattern");
                lint.Expect(c.PARAM[2], c.ParamRef(12), QD_KIND_OBJECT, where + " bullet");
                lint.Expect(c.PARAM[4], c.ParamRef(14), QD_KIND_SOUND, where + " sound");
            } else if (c.GROUP == QD_LOGIC_SOUND && c.INDEX == 0) {
                lint.Expect(c.PARAM[0], c.ParamRef(8), QD_KIND_SOUND, where);
            } else if (c.GROUP == QD_LOGIC_SOUND && c.INDEX == 1) {
                lint.Expect(c.PARAM[0], c.ParamRef(8), QD_KIND_MUSIC, where);
            } else if (c.GROUP == QD_LOGIC_MOVE && c.INDEX == 6) {
                lint.Expect(c.PARAM[0], c.ParamRef(4), QD_KIND_PATH, where);
            } else if (c.GROUP == QD_LOGIC_CTRL && c.INDEX == 17) {
                lint.Expect(c.PARAM[0], c.ParamRef(4), QD_KIND_STAGE, where);
            }
        }
    }
}

// Each part is matched by its real class, and the first cast that fits ends the chain. A class
// derived from another one listed here would have to be tried before its base. Parts of other
// classes are skipped.
void LintLayout(Lint& lint, const QD_LAYOUT& layout) {
    for (const QD_LAYOUT_PARTS* part : layout.Parts()) {
        const std::string where = layout.TITLE + " part " + std::to_string(part->type);
        if (const auto* text = dynamic_cast<const QD_LAYOUT_TEXT*>(part)) {
            lint.Expect(text->font, QD_KIND_FONT, where);
        } else if (const auto* counter = dynamic_cast<const QD_LAYOUT_COUNTER*>(part)) {
            lint.Expect(counter->font, QD_KIND_FONT, where);
            lint.Expect(counter->sprite, QD_KIND_SPRITE, where);
        } else if (const auto* sprite = dynamic_cast<const QD_LAYOUT_SPRITE*>(part)) {
            lint.Expect(sprite->sprite, QD_KIND_SPRITE, where);
        } else if (const auto* gauge = dynamic_cast<const QD_LAYOUT_GAUGE*>(part)) {
            lint.Expect(gauge->sprite, QD_KIND_SPRITE, where);
        } else if (const auto* ranking = dynamic_cast<const QD_LAYOUT_RANKING*>(part)) {
            lint.Expect(ranking->font, QD_KIND_FONT, where);
            lint.Expect(ranking->cursorSound, QD_KIND_SOUND, where);
            lint.Expect(ranking->okSound, QD_KIND_SOUND, where);
            lint.Expect(ranking->cancelSound, QD_KIND_SOUND, where);
            lint.Expect(ranking->cursorCharacter, QD_KIND_OBJECT, where);
        }
    }
}

// Picks the checks by the manager's class; one without a branch passes with nothing counted. The
// pointer must not be null, since the title is read before any cast.
void LintManager(Lint& lint, const QD_MNG* mng) {
    const std::string& t = mng->TITLE;
    if (const auto* player = QD_MngCast<QD_PLAYER>(mng)) {
        lint.Expect(player->OBJGUID, QD_KIND_OBJECT, t);
        lint.Expect(player->DEADITEMGUID, QD_KIND_OBJECT, t);
        lint.Expect(player->POWSPRITE, QD_KIND_SPRITE, t);
        for (const auto& weapon : player->weapons) {
            for (const auto& shot : weapon->shots) {
                lint.Expect(shot->OBJGUID, QD_KIND_OBJECT, t + " shot");
                lint.Expect(shot->SNDGUID, QD_KIND_SOUND, t + " shot sound");
            }
        }
        for (const QD_PLAYER_GAUGE& gauge : player->gauges) {
            lint.Expect(gauge.OBJGUID, QD_KIND_OBJECT, t + " gauge");
            lint.Expect(gauge.MINOBJGUID, QD_KIND_OBJECT, t + " gauge");
        }
        for (const QD_PLAYER_OPTION& option : player->options) {
            lint.Expect(option.OBJECTGUID0, QD_KIND_OBJECT, t + " option");
        }
    } else if (const auto* stage = QD_MngCast<QD_STAGE>(mng)) {
        lint.Expect(stage->MAINBGM, QD_KIND_MUSIC, t);
        lint.Expect(stage->LAYOUT, QD_KIND_LAYOUT, t);
        for (const auto& layer : stage->layers) {
            lint.Expect(layer->SCROLLGUID, QD_KIND_SCROLL, t + " layer");
        }
        // A placement has three references and may leave some of them zero, which the check then
        // ignores.
        for (const auto& place : stage->places) {
            lint.Expect(place->OBJECTGUID, QD_KIND_OBJECT, t + " placement");
            lint.Expect(place->GROUPGUID, QD_KIND_GROUP, t + " placement");
            lint.Expect(place->ITEMGUID, QD_KIND_OBJECT, t + " placement item");
        }
    } else if (const auto* object = QD_MngCast<QD_OBJECT>(mng)) {
        for (const QD_GUIDREF& sprite : object->sprites) {
            lint.Expect(sprite, QD_KIND_SPRITE, t);
        }
        for (const QD_GUIDREF& script : object->scripts) {
            lint.Expect(script, QD_KIND_SCRIPT, t);
        }
        // Here the GUID and the linked pointer are separate fields, so both are passed on. Groups
        // and fonts below do the same.
        lint.Expect(object->FONTGUID, object->font, QD_KIND_FONT, t);
    } else if (const auto* group = QD_MngCast<QD_GROUP>(mng)) {
        for (const QD_GROUP_FORM& form : group->members) {
            lint.Expect(form.OBJECTGUID, form.object, QD_KIND_OBJECT, t);
            lint.Expect(form.SCRIPTGUID, form.script, QD_KIND_SCRIPT, t);
        }
    } else if (const auto* font = QD_MngCast<QD_FONT>(mng)) {
        lint.Expect(font->SPRITEGUID, font->sprite, QD_KIND_SPRITE, t);
    } else if (const auto* layout = QD_MngCast<QD_LAYOUT>(mng)) {
        LintLayout(lint, *layout);
    } else if (const auto* script = QD_MngCast<QD_SCRIPT>(mng)) {
        LintScript(lint, *script);
    }
}

TEST_F(DemoGame, EveryGuidResolvesToTheExpectedKindAfterLink) {
    // The linked project is needed because the checks compare stored GUIDs with the pointers that
    // linking fills in.
    QD_PROJECT& p = RuntimeProject();
    Lint lint;
    lint.Expect(p.SYSTEMFONT, QD_KIND_FONT, "SYSTEMFONT");
    lint.Expect(p.MAINLAYOUT, QD_KIND_LAYOUT, "MAINLAYOUT");
    lint.Expect(p.DEFSEEXP, QD_KIND_SOUND, "DEFSEEXP");
    lint.Expect(p.SEPAUSE, QD_KIND_SOUND, "SEPAUSE");
    lint.Expect(p.OVERBGM, QD_KIND_MUSIC, "OVERBGM");
    lint.Expect(p.DEFSCRIPT, QD_KIND_SCRIPT, "DEFSCRIPT");
    for (const QD_MNG_REF* ref : {&p.STAGETITLE, &p.STAGERANKING, &p.STAGEED, &p.STAGEPLAYER, &p.STAGEOP}) {
        lint.Expect(*ref, QD_KIND_STAGE, "special stage");
    }
    for (const QD_MNG_REF& ref : p.stages) {
        lint.Expect(ref, QD_KIND_STAGE, "stage list");
    }
    for (const QD_MNG_REF& ref : p.players) {
        lint.Expect(ref, QD_KIND_PLAYER, "player list");
    }
    for (const QD_MNG_REF& ref : p.sprites) {
        lint.Expect(ref, QD_KIND_SPRITE, "sprite list");
    }
    // Covers the references held inside the assets; the checks above cover only those in the
    // project's own settings and lists.
    for (const QD_MNG* mng : p.managers) {
        LintManager(lint, mng);
    }
    EXPECT_TRUE(lint.faults.empty()) << testing::PrintToString(lint.faults);
    // If the lists came back empty there would be no faults either, so a minimum count keeps the
    // test from passing without having checked anything.
    EXPECT_GT(lint.checked, 150) << "the walk reached the references";
}

TEST_F(DemoGame, ScriptsStartOnlyTheirUsedSheets) {
    QD_PROJECT& p = RuntimeProject();
    // The sheets each script is meant to run. SC_EBULLET, for example, needs a gate on sheets 9
    // and 11 and on no other.
    const std::map<std::int32_t, std::set<std::int32_t>> used = {
        {g::SC_BASE, {11}},    {g::SC_SHIP, {11}},     {g::SC_PSHOT, {9}},   {g::SC_BOMB, {0}},
        {g::SC_EBULLET, {9, 11}}, {g::SC_POPCORN, {0}}, {g::SC_FIGHTER, {0}}, {g::SC_TURRET, {0}},
        {g::SC_BOSS, {0, 1, 11}}, {g::SC_ITEM, {0, 11}}, {g::SC_RANKCTL, {0}}};
    for (const auto& [id, sheets] : used) {
        const auto* script = p.FindMngAs<QD_SCRIPT>(id);
        ASSERT_NE(script, nullptr) << id;
        // Going through all sheets, not just the listed ones, catches a gate that should not be
        // there as well as one that is missing.
        for (std::int32_t n = 0; n < QD_SCRIPT::kSheets; ++n) {
            const bool gate = script->gates[static_cast<std::size_t>(n)].cell != nullptr;
            EXPECT_EQ(gate, sheets.count(n) == 1) << script->TITLE << " sheet " << n;
        }
    }
}

TEST_F(DemoGame, CellsAreStoredAsLittleEndianRecordsOf96Bytes) {
    const QD_NODE& root = Tree();
    // SC_POPCORN: the aimed shot at (0, 3) of its 2 x 5 sheet 0, cell index 6.
    const QD_NODE* popcorn = nullptr;
    for (const QD_NODE* child : root.Children()) {
        if (QD_ReadInt(*child, "GUID", 0) == g::SC_POPCORN && QD_ReadInt(*child, "MNGID", 0) == QD_KIND_SCRIPT) {
            popcorn = child;
        }
    }
    ASSERT_NE(popcorn, nullptr);
    const QD_NODE& sheet = *popcorn->FindIndexedChild("SHEET", 0);
    EXPECT_EQ(QD_ReadInt(sheet, "LOGICNUM", 0), 10);
    EXPECT_EQ(QD_ReadInt(sheet, "NOTHING", -1), 0);
    const QD_NODE_RECORD* array = sheet.Find("LOGICARRAY");
    ASSERT_NE(array, nullptr);
    // Ten cells of 96 bytes make 960. The offsets below rely on this size, so the test stops here
    // if it differs.
    ASSERT_EQ(array->Size(), 10u * 96u);
    // One cell as 24 words of four bytes, 96 in all. Eight header words come first, then the 16
    // parameters, so PARAM[2] is word 10 and PARAM[15] is word 23.
    std::int32_t words[24];
    std::memcpy(words, array->Payload() + 6 * 96, sizeof words);
    const std::int32_t expected[24] = {5, 0, 0, 0, 0, 0, 0, 0, // GROUP, INDEX, OUTDIR, WAIT, FRAME, COMMENT, WORK, 0
                                       0, 0, g::CH_EBUL_S, 0, g::SE_ESHOT, 0, 0, 1, 0x00010001, 0x012C0000,
                                       0x00080000, 0, 0, 0, 0, 1};
    EXPECT_TRUE(std::equal(std::begin(words), std::end(words), std::begin(expected)));
    // The halt (0, 4): Nop waiting for completion; an unused sheet stores no cells.
    std::memcpy(words, array->Payload() + 8 * 96, 8 * 4);
    EXPECT_EQ(words[0], 3);
    EXPECT_EQ(words[3], 1);
    const QD_NODE& unused = *popcorn->FindIndexedChild("SHEET", 5);
    // The defaults of this line and the next differ from the expected values, so a key that is
    // missing fails instead of passing by chance.
    EXPECT_EQ(QD_ReadInt(unused, "NOTHING", 0), 1);
    EXPECT_EQ(QD_ReadInt(unused, "GATEX", 0), -1);
    EXPECT_EQ(unused.Find("LOGICARRAY"), nullptr);
}

// ---- what play brings in ---------------------------------------------------------------------

std::vector<std::int32_t> GuidsOf(const QD_REF_LIST& list) {
    std::vector<std::int32_t> guids;
    for (const QD_MNG_REF& ref : list) {
        // A reference without a manager becomes 0 but keeps its place, so callers can check
        // positions and count what did not resolve.
        guids.push_back(ref.mng != nullptr ? ref.mng->GUID : 0);
    }
    return guids;
}

TEST_F(DemoGame, ThePlayerShipCollectsItsShipShotsAndBomb) {
    QD_PROJECT& p = RuntimeProject();
    auto* ship = p.FindMngAs<QD_PLAYER>(g::PL_FIGHTER);
    ASSERT_NE(ship, nullptr);
    ship->CollectObjects();
    const std::int32_t s = g::CH_PSHOT;
    // The order counts: the ship, two places that resolve to nothing, six shots and the bomb at
    // the end. The zeros are expected here, unlike in the stage's list.
    EXPECT_EQ(GuidsOf(ship->objects), (std::vector<std::int32_t>{g::CH_SHIP, 0, 0, s, s, s, s, s, s, g::CH_BOMB}));
}

TEST_F(DemoGame, StageOneCollectsItsFormationsItemsAndMap) {
    QD_PROJECT& p = RuntimeProject();
    auto* stage = p.FindMngAs<QD_STAGE>(g::ST_STAGE1);
    ASSERT_NE(stage, nullptr);
    stage->CollectObjects();
    const std::vector<std::int32_t> guids = GuidsOf(stage->collected);
    std::int32_t swoops = 0;
    for (const auto& place : stage->places) {
        // The comparison is in brackets of its own accord, as == binds tighter than ?:, so each
        // matching placement adds 1.
        swoops += place->GROUPGUID.GUID == g::GR_SWOOP ? 1 : 0;
    }
    EXPECT_EQ(swoops, 8);
    // Each swoop brings five of them, so the 8 placements give 40.
    EXPECT_EQ(std::count(guids.begin(), guids.end(), g::CH_POPCORN), 5 * swoops);
    // Written as the sum of its sources, 4 x 2 + 6 = 14, so that a change to one formation is easy
    // to carry over.
    EXPECT_EQ(std::count(guids.begin(), guids.end(), g::CH_FIGHTER), 4 * 2 + 6);
    EXPECT_EQ(std::count(guids.begin(), guids.end(), g::CH_ITEM_P), 3);
    EXPECT_EQ(std::count(guids.begin(), guids.end(), g::CH_ITEM_B), 2);
    EXPECT_EQ(std::count(guids.begin(), guids.end(), g::MAP_SEA), 1);
    // What the enemies' scripts fire comes along: the popcorn's two shot cells and the fighter's
    // barrage, each character expanded once.
    EXPECT_EQ(std::count(guids.begin(), guids.end(), g::CH_EBUL_S), 3) << testing::PrintToString(guids);
    EXPECT_EQ(std::count(guids.begin(), guids.end(), 0), 0) << "every collected reference resolves";
}

TEST_F(DemoGame, SpritesDivideTheirBoxesIntoCells) {
    QD_PROJECT& p = RuntimeProject();
    const auto* sprite = p.FindMngAs<QD_SPRITE>(g::SPR_MAIN);
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(sprite->patterns.size(), 17u);
    const QD_SPRITE_PATTERN& bomb = sprite->patterns[15];
    EXPECT_TRUE(bomb.useDivided);
    // 160 / 8 = 20 cells each way, and 20 x 20 = 400.
    EXPECT_EQ(bomb.HitBoxes().size(), 400u) << "160 x 160 in 8-pixel cells";
    EXPECT_EQ(sprite->patterns[0].HitBoxes().size(), 9u);
    EXPECT_EQ(sprite->patterns[0].DefenceBoxes().size(), 1u);
    ASSERT_EQ(sprite->animations.size(), 1u);
    EXPECT_EQ(sprite->animations[0].frames.size(), 4u);

    const auto* font = p.FindMngAs<QD_SPRITE>(g::SPR_FONT);
    ASSERT_NE(font, nullptr);
    // The font's picture is stored inside the project data and not as an archive entry, which is
    // why it is read from the bank's bytes.
    EXPECT_TRUE(font->Bank(0).BUILDIN);
    EXPECT_EQ(font->Bank(0).SIZEX, 256.0f);
    EXPECT_EQ(font->Bank(0).SIZEY, 48.0f);
    const auto bytes = font->Bank(0).Bytes();
    ASSERT_GE(bytes.size(), 8u);
    // The eight bytes every PNG file starts with; the size check above keeps the comparison within
    // the data.
    EXPECT_EQ(std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8), 0);
}

// The reader only views the bytes, which have to stay in place until decoding is done. Callers
// check the size or isEmpty before they touch a pixel.
hvn::Image Decode(const Bytes& png) {
    hvn::ReaderView reader(png.data(), png.size());
    return hvn::ImageFormat_PNG{}.decode(reader);
}

TEST_F(DemoGame, PicturesDecodeToTheSizesTheAssetsState) {
    const std::map<std::string, std::pair<std::int32_t, std::int32_t>> sizes = {
        {"img/main.png", {256, 256}}, {"img/main1.png", {256, 256}}, {"img/sea.png", {256, 64}}, {"img/fort.png", {256, 64}}};
    for (const auto& [name, data] : s_entries) {
        // Entries that are not in the table are skipped, and a listed picture that is absent is
        // not noticed here; the archive test checks that all of them are present.
        if (const auto size = sizes.find(name); size != sizes.end()) {
            const hvn::Image image = Decode(data);
            EXPECT_EQ(image.width(), size->second.first) << name;
            EXPECT_EQ(image.height(), size->second.second) << name;
        }
    }
    // Taken by position, not by name, so the main picture has to stay directly behind the project
    // data. Pixels are addressed row first, then column.
    const hvn::Image bank = Decode(s_entries.at(1).second);
    ASSERT_FALSE(bank.isEmpty());
    EXPECT_EQ(bank[0][0].a, 0) << "sprites are cut out by alpha, not by a colour key";
    EXPECT_EQ(bank[16][16].a, 255) << "the ship's cockpit";

    QD_PROJECT& p = RuntimeProject();
    const auto* font = p.FindMngAs<QD_SPRITE>(g::SPR_FONT);
    ASSERT_NE(font, nullptr);
    const auto bytes = font->Bank(0).Bytes();
    const hvn::Image sheet = Decode(Bytes(bytes.begin(), bytes.end()));
    ASSERT_EQ(sheet.width(), 256);
    ASSERT_EQ(sheet.height(), 48);
    // Ink of the glyph of a code: the sum of its cell's alpha.
    const auto ink = [&](std::int32_t code) {
        // The sheet has 32 cells a row, each 8 x 16, starting with code 32. For 'A', code 65, i is
        // 33, which is column 1 of row 1, so x0 = 8 and y0 = 16. Code 127 gives i = 95, the last
        // cell, at 248 and 32. Codes outside 32 to 127 would fall outside the sheet.
        const std::int32_t i = code - 32, x0 = (i % 32) * 8, y0 = (i / 32) * 16;
        std::int32_t sum = 0;
        for (std::int32_t y = y0; y < y0 + 16; ++y) {
            for (std::int32_t x = x0; x < x0 + 8; ++x) {
                sum += sheet[static_cast<std::size_t>(y)][x].a;
            }
        }
        return sum;
    };
    EXPECT_EQ(ink(' '), 0);
    // Compares amounts of ink and not exact sums, so a glyph may be redrawn without changing the
    // test.
    EXPECT_GT(ink('A'), ink('1'));
    EXPECT_EQ(ink('a'), ink('A')) << "small letters use the capitals";
    for (const char c : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ.,:;!?-+*/=%()<>'\"_#")) {
        EXPECT_GT(ink(c), 0) << c;
    }
    // Exact on purpose: 72 pixels at full alpha make 18360, so a half-transparent edge or a wrong
    // size fails.
    EXPECT_EQ(ink(127), 6 * 12 * 255) << "code 127 is a solid 6 x 12 block";

    // The glyph of a code as rows of its cell's inked pixels, one bit a column.
    const auto glyph = [&](char code) {
        const std::int32_t i = code - 32, x0 = (i % 32) * 8, y0 = (i / 32) * 16;
        std::vector<std::uint32_t> rows(16, 0u);
        for (std::int32_t y = 0; y < 16; ++y) {
            for (std::int32_t x = 0; x < 8; ++x) {
                // Column x becomes bit x, so the leftmost column is the lowest bit. An alpha of
                // 127 or less counts as empty.
                rows[static_cast<std::size_t>(y)] |= sheet[static_cast<std::size_t>(y0 + y)][x0 + x].a > 127 ? 1u << x : 0u;
            }
        }
        return rows;
    };
    // Letters and digits keep the cell's first and last two columns clear, so that text shown
    // 8 pixels a letter (kerning 0) has a gap between them, and no two of them look alike.
    const std::string legible = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::set<std::vector<std::uint32_t>> shapes;
    for (const char c : legible) {
        const auto rows = glyph(c);
        for (const std::uint32_t row : rows) {
            // The mask has bits 0, 6 and 7 set, which are the first and the last two columns. Ink
            // is left with columns 1 to 5, and neighbouring letters stand three empty columns
            // apart.
            EXPECT_EQ(row & 0b11000001u, 0u) << c;
        }
        shapes.insert(rows);
    }
    // Glyphs with the same rows fall together in the set, so fewer than 36 shapes means that two
    // characters cannot be told apart.
    EXPECT_EQ(shapes.size(), legible.size());
    // B and D have their left stroke: their leftmost column is inked from top to bottom.
    for (const char c : {'B', 'D', 'E'}) {
        std::int32_t stroke = 0;
        for (const std::uint32_t row : glyph(c)) {
            // Bit 1 is column 1, the leftmost one a letter may use. Rows with ink there are
            // counted, and at least 14 of the cell's 16 are required.
            stroke += (row & 0b10u) != 0 ? 1 : 0;
        }
        EXPECT_GE(stroke, 14) << c;
    }
}

TEST_F(DemoGame, FontCellsMeasureEightBySixteen) {
    QD_PROJECT& p = RuntimeProject();
    const auto* font = p.FindMngAs<QD_FONT>(g::FONT_MAIN);
    ASSERT_NE(font, nullptr);
    // The pointer is set by linking, so a font whose sprite GUID resolves to nothing stops here.
    ASSERT_NE(font->sprite, nullptr);
    // These agree with the sheet: 256 / 32 = 8 wide and 48 / 3 = 16 high.
    EXPECT_EQ(font->cellWidth, 8);
    EXPECT_EQ(font->cellHeight, 16);
}

TEST_F(DemoGame, ProjectTreeStaysFarBelowTheNodeLimit) {
    std::int32_t nodes = 0;
    std::int32_t mostRecords = 0;
    // A std::function, because the lambda has to call itself by name. It counts the node first and
    // then goes down into each child, so the root is included in the total.
    const std::function<void(const QD_NODE&)> count = [&](const QD_NODE& node) {
        ++nodes;
        mostRecords = std::max(mostRecords, node.Used() / 8);
        for (const QD_NODE* child : node.Children()) count(*child);
    };
    count(Tree());
    // Both figures go into the test report; only the number of nodes is checked against a limit.
    RecordProperty("nodes", nodes);
    RecordProperty("most_record_words", mostRecords);
    // Asks for less than a 64th of the limit, so growth of the project shows up here long before
    // the limit itself is reached.
    EXPECT_LT(nodes, QD_NODE::kMaxNodes / 64) << "a real project's tree is small beside the limit";
}

} // namespace demo_game_test
