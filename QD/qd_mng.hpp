#pragma once
// QD_MNG: the base of every asset of a game (a "manager"): its identity (kind, GUID, title), the
// editor's state of it, and the virtual operations every kind implements. Managers are created by
// QD_PROJECT::CreateMng and owned by the project's manager list.
//
// Media protocol, as the game runtime drives it: Acquire, then poll IsReady until it answers true,
// then Finish; Release when the asset is no longer needed. The base holds no media: it is always
// ready and its protocol operations do nothing.
//
// Application thread only.
#include <cstdint>
#include <string>
#include <vector>

class QD_LOAD_BUDGET;
class QD_NODE;
class QD_PROJECT;
struct QD_PICTURE_SOURCE;

// Asset kinds: the value of the key MNGID and of QD_MNG::kind.
enum QD_MNG_KIND : std::int32_t {
    QD_KIND_SPRITE = 1,
    QD_KIND_SOUND = 2,
    QD_KIND_MUSIC = 3,
    QD_KIND_PLAYER = 4,
    QD_KIND_SCROLL = 5,
    QD_KIND_STAGE = 6,
    QD_KIND_EFFECT = 7,
    QD_KIND_DANMAK = 8,
    QD_KIND_SCRIPT = 9,
    QD_KIND_OBJECT = 10,
    QD_KIND_GROUP = 11,
    QD_KIND_FONT = 12,
    QD_KIND_LAYOUT = 13,
    QD_KIND_PATH = 14,
    QD_KIND_MODEL = 15,
};
inline constexpr std::int32_t QD_KIND_COUNT = 15;

// Names of an asset's external media files, as CollectFiles appends them.
using QD_FILE_LIST = std::vector<std::string>;

class QD_MNG {
public:
    QD_MNG() = default;
    QD_MNG(const QD_MNG&) = delete;
    QD_MNG& operator=(const QD_MNG&) = delete;
    virtual ~QD_MNG() = default;

    // Reads the base keys: MNGID, GUID, TITLE; outside runtime mode also the editor-only keys.
    // A CATEGORY2 of 0 becomes 1. Every kind calls this first, then reads its own keys.
    virtual void Load(const QD_NODE& node);
    // Writes the base keys (B_MEMO is not written); every kind calls this first.
    virtual void Save(QD_NODE& node) const;
    // Resolves the asset's GUID references through QD_PROJECT::FindMng.
    virtual void Link() {}
    // Appends the names of the asset's external media files.
    virtual void CollectFiles(QD_FILE_LIST& /*files*/) const {}
    // Takes a reference to the media; the first one starts loading them.
    virtual void Acquire() {}
    // Drops a reference; the last one frees the media.
    virtual void Release() {}
    // True once the media asked for by Acquire have arrived.
    virtual bool IsReady() { return true; }
    // Turns the loaded bytes into the playable resource, once.
    virtual void Finish() {}
    // Appends the pictures Finish would decode now, in the order it would decode them, so that
    // a stage may decode them side by side first (QD_IMAGE_STORE::AHEAD).
    virtual void CollectPictures(std::vector<QD_PICTURE_SOURCE>& /*pictures*/) {}

    // Factory defaults a kind gives a new asset beyond its constructor (QD_PROJECT::CreateMng).
    // Kinds that have some hide this with their own.
    void InitNew() {}

    // Charges count records of recordBytes each to the owner's load budget (QD_LOAD_BUDGET);
    // false when they would exceed it, and the kind then loads the item empty. Always true
    // without an owner.
    bool ChargeLoad(std::uint64_t count, std::uint64_t recordBytes, const char* what) const;
    // count when ChargeLoad pays for count records, else 0: the list then loads empty.
    std::int32_t ChargedRecords(std::int32_t count, std::uint64_t recordBytes, const char* what) const;
    // The owner's load budget, for the records a manager's sub-records load; null without an owner.
    QD_LOAD_BUDGET* LoadBudget() const;

    QD_PROJECT* owner = nullptr; // not owned
    bool EDIT = false;           // editor state
    bool DOCK = false;
    bool B_MEMO = false;
    // The kind number as stored (MNGID); a damaged project can store any number here, so it does
    // not tell the object's class: use QD_MngCast for that.
    std::int32_t kind = 0;
    std::string TITLE; // code page 932 bytes
    std::string MEMO;
    std::int32_t GUID = 0;      // unique within the project; 0 is none
    std::int32_t CATEGORY2 = 1; // editor category, never 0
    bool ENABLED = false;
    bool DISPLAY = false;
    std::int32_t WINDOWX = 0; // the asset's editor window
    std::int32_t WINDOWY = 0;
    std::int32_t WINDOWW = 0;
    std::int32_t WINDOWH = 0;
};

// The manager as the kind T, or null when it is none or of another kind. Every use of a resolved
// reference as a given kind goes through this, so a GUID naming the wrong kind reads as none.
template <class T>
T* QD_MngCast(QD_MNG* mng) noexcept {
    return dynamic_cast<T*>(mng);
}
template <class T>
const T* QD_MngCast(const QD_MNG* mng) noexcept {
    return dynamic_cast<const T*>(mng);
}

// A GUID reference held by the project: the GUID as stored and the manager it resolved to.
struct QD_MNG_REF {
    std::int32_t GUID = 0;
    QD_MNG* mng = nullptr; // not owned; null until linked

    template <class T>
    T* Get() const noexcept {
        return QD_MngCast<T>(mng);
    }
};
