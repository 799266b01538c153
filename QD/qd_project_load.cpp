// QD_PROJECT::Load: the project data reader (root keys and the managers).
#include <algorithm>
#include <limits>
#include <stdexcept>
#include <unordered_map>

#include "QD/qd_hash.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"
#include "QD/qd_project.hpp"

namespace {

// Managers are read in this kind order, which fixes the manager list's order.
constexpr std::int32_t kKindOrder[] = {1, 2, 3, 4, 8, 9, 5, 6, 7, 10, 11, 12, 13, 14, 15};
// Checks the length only. Each kind must still stand in the list exactly once, since a repeated
// one would have its managers loaded twice.
static_assert(std::size(kKindOrder) == QD_KIND_COUNT);

constexpr std::int32_t kMaxAchievements = 100;
constexpr std::int32_t kMaxLeaderboards = 10;

// Sets the GUID alone and takes 0, which names no manager, for an absent key. The pointer stays
// null after Clear until Link resolves it, because the managers are not loaded yet when the
// settings are read.
void ReadGuid(const QD_NODE& node, const char* key, QD_MNG_REF& ref) { ref.GUID = QD_ReadInt(node, key, 0); }

// Measures the whole tree for the load budget. A size that cannot be expressed counts as the
// largest possible one instead of ending the load with an exception.
std::uint64_t ImageBytes(const QD_NODE& root) {
    try {
        return static_cast<std::uint64_t>(root.GetSize());
    } catch (const std::length_error&) {
        return std::numeric_limits<std::uint64_t>::max(); // only a tree built in memory gets here
    }
}

} // namespace

// The root's children by id, built once per load: a root can hold tens of thousands of managers,
// and a linear search for each would make the load quadratic. Gives the first child of an id,
// as QD_NODE::FindChild does.
class QD_PROJECT::ChildIndex {
public:
    explicit ChildIndex(const QD_NODE& root) {
        m_children.reserve(static_cast<std::size_t>(root.Children().Count()));
        for (const QD_NODE* child : root.Children()) {
            // try_emplace leaves an existing entry alone, so with duplicate ids the child that
            // comes first in the root wins.
            m_children.try_emplace(child->Id(), child);
        }
    }
    // Hashes the name and looks that up as a child id. A missing child yields the shared empty
    // node, never null, so callers may dereference the result without a test.
    const QD_NODE* Find(std::string_view name) const {
        const auto found = m_children.find(QD_NameHash(name));
        return found != m_children.end() ? found->second : &QD_NODE::Empty();
    }

private:
    // The nodes belong to the root. The index is a local of Load and must not outlive that tree.
    std::unordered_map<std::uint32_t, const QD_NODE*> m_children;
};

namespace {

} // namespace

// Clear has to run first, because the achievements, leaderboards and managers are appended to what
// is already there. The settings come next and the managers last; resolving GUIDs into pointers is
// left to Link, when all managers exist.
void QD_PROJECT::Load(const QD_NODE& root) {
    Clear();
    // Must be set before the first LoadMngs call, which charges each manager against it.
    loadBudget = QD_LOAD_BUDGET::ForImage(ImageBytes(root));
    const ChildIndex children(root);
    LoadRoot(root);
    LoadStages(*root.FindChild("STAGE"));
    LoadEtc(*root.FindChild("ETC"));
    LoadExec(*root.FindChild("EXEC"));
    LoadCategories(*root.FindChild("CATEGORY"));
    // When two managers share a GUID, FindMng returns the earlier one in the list, so this order
    // decides between kinds: one of kind 8 is found before one of kind 5.
    for (const std::int32_t kind : kKindOrder) {
        LoadMngs(root, children, kind);
    }
    // Read after the managers, since CreateMng takes numbers from the counter during the load; the
    // stored value then replaces whatever it had reached.
    GUIDCOUNTER = QD_ReadInt(root, "GUIDCOUNTER", 0);
    loadBudget = QD_LOAD_BUDGET(); // managers made or read later are not part of this load
}

void QD_PROJECT::LoadRoot(const QD_NODE& root) {
    // An absent key empties the field, whatever the constructor put there: SAVEFOLDER becomes ""
    // and not "savedata".
    for (auto [key, field] : {std::pair{"PROJECTPATH", &PROJECTPATH}, {"PROJECTNAME", &PROJECTNAME},
                              {"OUTPUTPATH", &OUTPUTPATH}, {"OUTPUTNAME", &OUTPUTNAME}, {"TITLE", &TITLE},
                              {"EXENAME", &EXENAME}, {"ICONNAME", &ICONNAME}, {"SPLASHNAME", &SPLASHNAME},
                              {"SAVEFOLDER", &SAVEFOLDER}, {"CONFIGNAME", &CONFIGNAME}}) {
        *field = QD_ReadString(root, key, "");
    }
    GAMEOVER = QD_ReadString(root, "GAMEOVER", "GAME OVER");
    CONTINUE = QD_ReadString(root, "CONTINUE", "CONTINUE? %d");
    COUNTDOWN = QD_ReadString(root, "COUNTDOWN", "%02d");
    PAUSE = QD_ReadString(root, "PAUSE", "PAUSE");

    // Out-of-range values are pulled to the nearest limit and not refused: 3 becomes 10 and 20000
    // becomes 10000.
    MAXNORMAL = std::clamp(QD_ReadInt(root, "MAXNORMAL", 5000), 10, 10000);
    MAXCRITICAL = std::clamp(QD_ReadInt(root, "MAXCRITICAL", 1000), 10, 10000);
    OGGBUFFER = std::clamp(QD_ReadInt(root, "OGGBUFFER", 65536), 16384, 65536);
    OUTOFBORDER = std::clamp(QD_ReadInt(root, "OUTOFBORDER", 8), 0, 256);
    SHOOTBORDER = std::clamp(QD_ReadInt(root, "SHOOTBORDER", -16), -256, 256);
    ICONIDX = QD_ReadInt(root, "ICONIDX", 0);
    // The fallback here is the field's present value, not a constant: 384 in a new project, but
    // the earlier value when Load runs again, since Clear leaves these sizes alone.
    PLAYW = QD_ReadInt(root, "PLAYW", PLAYW);
    PLAYH = QD_ReadInt(root, "PLAYH", PLAYH);
    SCREENW = QD_ReadInt(root, "SCREENW", SCREENW);
    SCREENH = QD_ReadInt(root, "SCREENH", SCREENH);
    // Needs both sides, so it runs only after width and height have been read.
    QD_BoundScreenSize(SCREENW, SCREENH);
    SCREENR = QD_ReadInt(root, "SCREENR", SCREENR);
    FPS = QD_ReadInt(root, "FPS", 60);

    ReadGuid(root, "SYSTEMFONT", SYSTEMFONT);
    ReadGuid(root, "MAINLAYOUT", MAINLAYOUT);
    ReadGuid(root, "MAINLAYOUTV", MAINLAYOUTV);
    ReadGuid(root, "DEFSCRIPT", DEFSCRIPT);
    ReadGuid(root, "DEBUGTAMA", DEBUGTAMA);
    ReadGuid(root, "DEFEXPLOSION", DEFEXPLOSION);
    ReadGuid(root, "DEFSEEXP", DEFSEEXP);
    ReadGuid(root, "DEFSTAGE", DEFSTAGE);
    ReadGuid(root, "SEPAUSE", SEPAUSE);
    ReadGuid(root, "OVERBGM", OVERBGM);
    OVERSEQ = QD_ReadInt(root, "OVERSEQ", 0);

    SCRCENTER = QD_ReadBool(root, "SCRCENTER", false);
    NOFADEIN = QD_ReadBool(root, "NOFADEIN", false);
    NAMEINPUT = QD_ReadBool(root, "NAMEINPUT", true);
    EXECREPLAY = QD_ReadBool(root, "EXECREPLAY", true);
    // No key is read for this one: every load switches it on, as it does physics below.
    saveScores = true;
    RANKINGDEFAULT = QD_ReadString(root, "RANKINGDEFAULT", "");
    // A key stored with an empty text is treated like an absent one, so the ranking default is
    // never blank after a load.
    if (RANKINGDEFAULT.empty()) {
        RANKINGDEFAULT = "NO ENTRY.";
    }
    RANKINGMETHOD = QD_ReadInt(root, "RANKINGMETHOD", 0);
    SCOREDEFAULT = QD_ReadInt(root, "SCOREDEFAULT", 1000);
    TYPEPAD = QD_ReadInt(root, "TYPEPAD", 0);
    MOVEPAD = QD_ReadInt(root, "MOVEPAD", 0);
    MOVEKEY = QD_ReadInt(root, "MOVEKEY", 0);
    DISABLEUPDATE = QD_ReadBool(root, "DISABLEUPDATE", false);
    CONT_BGM = QD_ReadBool(root, "CONT_BGM", false);
    AUTORESO = QD_ReadBool(root, "AUTORESO", false);
    MOUSECLIP = QD_ReadInt(root, "MOUSECLIP", 0);
    physics = true;
    GRAVITYX = QD_ReadFloat(root, "GRAVITYX", 0.0f);
    GRAVITYY = QD_ReadFloat(root, "GRAVITYY", 9.8f);
    VELOCITYIT = QD_ReadInt(root, "VELOCITYIT", 6);
    POSITIONIT = QD_ReadInt(root, "POSITIONIT", 2);
    AUTODEMO = QD_ReadBool(root, "AUTODEMO", false);
    NODEMOSOUND = QD_ReadBool(root, "NODEMOSOUND", false);
    // Counted down in frames at 60 a second: every value whose frame count fits in 32 bits.
    constexpr std::int32_t kMaxSeconds = INT32_MAX / 60;
    // The limit is 35791394 seconds, or 2147483640 frames; one second more would pass 2147483647.
    // Negative values are kept down to the same limit.
    AUTOSEC = std::clamp(QD_ReadInt(root, "AUTOSEC", 10), -kMaxSeconds, kMaxSeconds);
    DEMOSEC = std::clamp(QD_ReadInt(root, "DEMOSEC", 30), -kMaxSeconds, kMaxSeconds);
    VERSION = QD_ReadString(root, "VERSION", "0.0.0");
    VSYNC = QD_ReadBool(root, "VSYNC", false);
    VIBRATION = QD_ReadBool(root, "VIBRATION", true);
    VIBRATIONDB = QD_ReadBool(root, "VIBRATIONDB", true);
    FULLSCREEN = QD_ReadBool(root, "FULLSCREEN", true);
    GUITRANS = QD_ReadBool(root, "GUITRANS", false);
    GUIWAKU = QD_ReadBool(root, "GUIWAKU", true);
    CRTEFFECT = QD_ReadBool(root, "CRTEFFECT", true);
    RANKINGEX = QD_ReadBool(root, "RANKINGEX", false);
    MONITORRES = QD_ReadBool(root, "MONITORRES", true);
    BACKGROUND = QD_ReadBool(root, "BACKGROUND", false);
    LANG = QD_ReadInt(root, "LANG", -1);
    VOLBGM = QD_ReadInt(root, "VOLBGM", 30);
    VOLSE = QD_ReadInt(root, "VOLSE", 30);
    SIZESCALE = QD_ReadInt(root, "SIZESCALE", 0);
    ANALOGSENS = QD_ReadInt(root, "ANALOGSENS", 1);
    BTNNUM = QD_ReadInt(root, "BTNNUM", 16);
    STEAM = QD_ReadBool(root, "STEAM", false);
    bAPPID = QD_ReadBool(root, "bAPPID", false);
    APPID = QD_ReadInt(root, "APPID", 0);

    // A negative count reads as 0 and 250 reads as 100, so the index stays at 99 or below and fits
    // the two digits of the key names.
    const std::int32_t achievementCount = std::clamp(QD_ReadInt(root, "A_LIST_NUM", 0), 0, kMaxAchievements);
    const std::int32_t leaderboardCount = std::clamp(QD_ReadInt(root, "L_LIST_NUM", 0), 0, kMaxLeaderboards);
    for (std::int32_t i = 0; i < achievementCount; ++i) {
        achievements.push_back({QD_ReadString(root, QD_KeyName("A_LIST_STATS%02d", i), ""),
                                QD_ReadString(root, QD_KeyName("A_LIST_ACHIV%02d", i), "")});
    }
    for (std::int32_t i = 0; i < leaderboardCount; ++i) {
        leaderboards.push_back({QD_ReadString(root, QD_KeyName("L_LIST_NAME%02d", i), ""),
                                QD_ReadString(root, QD_KeyName("L_LIST_DISP%02d", i), ""),
                                QD_ReadBool(root, QD_KeyName("L_LIST_HIDE%02d", i), false)});
    }

    const auto& defaults = QD_DefaultButtons();
    // Each key falls back by itself: a button that stores only its pad number keeps the default
    // names, key code and enabled flag of the same index.
    for (std::int32_t i = 0; i < QD_BUTTON_COUNT; ++i) {
        const QD_BUTTON& fallback = defaults[static_cast<std::size_t>(i)];
        QD_BUTTON& button = buttons[static_cast<std::size_t>(i)];
        button.nameEnglish = QD_ReadString(root, QD_KeyName("BTN_FUNC_0_%02d", i), fallback.nameEnglish);
        button.nameJapanese = QD_ReadString(root, QD_KeyName("BTN_FUNC_1_%02d", i), fallback.nameJapanese);
        button.pad = QD_ReadInt(root, QD_KeyName("BTN_PAD%02d", i), fallback.pad);
        button.key = QD_ReadInt(root, QD_KeyName("BTN_KEY%02d", i), fallback.key);
        button.enabled = QD_ReadBool(root, QD_KeyName("BTN_EN%02d", i), fallback.enabled);
    }

    // Visits all 512 texts, for example SYSSTR1_007 for j = 1 and k = 7. Absent keys write an
    // empty text, so nothing survives from an earlier load.
    for (std::size_t j = 0; j < SYSSTR.size(); ++j) {
        for (std::size_t k = 0; k < SYSSTR[j].size(); ++k) {
            SYSSTR[j][k] = QD_ReadString(root, QD_KeyName("SYSSTR%zu_%03zu", j, k), "");
        }
    }
}

void QD_PROJECT::LoadMngs(const QD_NODE& root, const ChildIndex& children, std::int32_t kind) {
    const QD_NODE_RECORD* count = root.Find(QD_KeyName("MNGNUM_%02d", kind));
    // Without a count key the project has no managers of this kind, even if matching children
    // exist.
    if (count == nullptr) {
        return;
    }
    // Each manager is stored in a child of its own, so a count above the root's child count
    // cannot be right; bounding it keeps a damaged count from creating managers without end.
    const std::int32_t n = std::min(count->Int(), root.Children().Count());
    for (std::int32_t i = 0; i < n; ++i) {
        // A manager costs memory even when its child holds nothing; past the budget none is made.
        if (!loadBudget.Charge(1, QD_LOAD_BUDGET::kManagerBytes, "managers")) {
            // Ends this kind only. The managers made so far stay in the list, and Load still goes
            // on to the next kind, which charges the budget again.
            return;
        }
        // Kind 3 and index 12 give "MNG_03_0012". A gap in the numbering gives the empty node, so
        // a manager is still made and reads its settings from that.
        const QD_NODE* child = children.Find(QD_KeyName("MNG_%02d_%04d", kind, i));
        // The new manager is already in the project's list before its data is read, so the project
        // owns it and Clear deletes it even if reading stops with an exception.
        if (QD_MNG* mng = CreateMng(kind)) {
            mng->Load(*child);
        }
    }
}
