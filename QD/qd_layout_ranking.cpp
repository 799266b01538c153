/*
 * Stores, copies, links and formats the ranking table. Load first reads the fields and columns as
 * they stand and only then looks at VERSION, overwriting what an older form did not hold, so that
 * order matters. Loaded references carry a GUID and a null pointer until Link resolves them
 * through the layout. Reset supplies the constructor's values and also those for the oldest form.
 */
#include "QD/qd_layout_ranking.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "QD/qd_layout.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"
#include "QD/qd_safe_format.hpp"

namespace {

// The number a text starts with, as atoi reads it, but saturated instead of overflowing.
std::int64_t LeadingNumber(const std::string& text) {
    // Text without a leading number gives 0, and strtoll stops at its limits on overflow. The
    // clamp to 32 bits leaves FormatValue room to add a 32-bit value in 64 bits without overflow.
    const long long n = std::strtoll(text.c_str(), nullptr, 10);
    return std::clamp<long long>(n, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
}

} // namespace

void QD_LAYOUT_RANKING_COLUMN::Load(const QD_NODE& node) {
    ENABLE = QD_ReadBool(node, "ENABLE", false);
    POSX = QD_ReadInt(node, "POSX", 0);
    POSY = QD_ReadInt(node, "POSY", 0);
    FORMAT = QD_ReadString(node, "FORMAT", "");
    COLOR = static_cast<std::uint32_t>(QD_ReadInt(node, "COLOR", 0));
}

void QD_LAYOUT_RANKING_COLUMN::Save(QD_NODE& node) const {
    node.WriteBool("ENABLE", ENABLE);
    node.WriteInt("POSX", POSX);
    node.WriteInt("POSY", POSY);
    node.WriteString("FORMAT", FORMAT);
    node.WriteInt("COLOR", static_cast<std::int32_t>(COLOR));
}

std::string QD_LAYOUT_RANKING_COLUMN::FormatValue(std::int32_t value) const {
    if (FORMAT.find('%') != std::string::npos) {
        return QD_FormatInt(FORMAT, value);
    }
    // FORMAT "97" with value 3 gives 100, the letter d. An empty FORMAT counts as 0, so the value
    // itself is the code.
    const std::int64_t code = LeadingNumber(FORMAT) + value;
    if (code < 1 || code > 255) {
        return {};
    }
    return std::string(1, static_cast<char>(code));
}

std::string QD_LAYOUT_RANKING_COLUMN::FormatName(const std::string& name) const { return QD_FormatText(FORMAT, name); }

// The sounds are resolved but not referenced, so the layout forwards no Acquire to them for this
// part. Resolve runs first because it sets the mng pointers passed to Reference.
void QD_LAYOUT_RANKING::Link(QD_LAYOUT& layout) {
    layout.Resolve(font);
    layout.Resolve(cursorSound);
    layout.Resolve(okSound);
    layout.Resolve(cancelSound);
    layout.Resolve(cursorCharacter);
    layout.Reference(font.mng);
    layout.Reference(cursorCharacter.mng);
}

// Load also calls this for old nodes after reading them, so whatever is set here replaces the
// loaded value.
void QD_LAYOUT_RANKING::Reset() {
    for (QD_MNG_REF* ref : {&font, &cursorSound, &okSound, &cancelSound, &cursorCharacter}) {
        *ref = {};
    }
    CSRCHRNO = 1;
    CSRCOLOR0 = 0x40FFFF00;
    CSRCOLOR1 = 0x40FF0000;
    CSRHEIGHT0 = 0;
    CSRHEIGHT1 = 0;
    DISPNUM = 10;
    ALLNUM = 100;
    LINESPACE = 30;
    NAMESIZE = 8;
    columns[RANK] = {true, 0, 0, "%02d", 0xFFFFFFFF};
    columns[SCORE] = {true, 50, 0, "%08d", 0xFFFFFFFF};
    columns[NAME] = {true, 200, 0, "%8s", 0xFFFFFFFF};
    columns[STAGE] = {true, 400, 0, "%02d", 0xFFFFFFFF};
    columns[TYPE] = {true, 480, 0, "65", 0xFFFFFFFF};
    columns[REPLAY] = {true, 560, 0, "%02d", 0xFFFFFFFF};
    ResetReplayColumns();
}

// Separate from Reset so that Load can replace these three columns for a version 2 node and keep
// the other six as read.
void QD_LAYOUT_RANKING::ResetReplayColumns() {
    columns[REPLAYA] = {false, 600, 0, "%d", 0xFFFFFFFF};
    columns[REPLAYB] = {false, 620, 0, "%d", 0xFFFFFFFF};
    columns[REPLAYC] = {false, 640, 0, "%d", 0xFFFFFFFF};
}

void QD_LAYOUT_RANKING::Load(const QD_NODE& node) {
    QD_LAYOUT_PARTS::Load(node);
    font = {QD_ReadInt(node, "FONTGUID", 0), nullptr};
    cursorSound = {QD_ReadInt(node, "CURSORGUID", 0), nullptr};
    okSound = {QD_ReadInt(node, "OKGUID", 0), nullptr};
    cancelSound = {QD_ReadInt(node, "CANCELGUID", 0), nullptr};
    cursorCharacter = {QD_ReadInt(node, "CSRCHRGUID", 0), nullptr};
    // When absent, the two cursor colours fall back to the values Reset uses, while the counts and
    // sizes below fall back to 0.
    CSRCOLOR0 = static_cast<std::uint32_t>(QD_ReadInt(node, "CSRCOLOR0", 0x40FFFF00));
    CSRCOLOR1 = static_cast<std::uint32_t>(QD_ReadInt(node, "CSRCOLOR1", 0x40FF0000));
    CSRHEIGHT0 = QD_ReadInt(node, "CSRHEIGHT0", 0);
    CSRHEIGHT1 = QD_ReadInt(node, "CSRHEIGHT1", 0);
    CSRCHRNO = QD_ReadInt(node, "CSRCHRNO", 0);
    DISPNUM = QD_ReadInt(node, "DISPNUM", 0);
    ALLNUM = QD_ReadInt(node, "ALLNUM", 0);
    LINESPACE = QD_ReadInt(node, "LINESPACE", 0);
    NAMESIZE = QD_ReadInt(node, "NAMESIZE", 0);
    NODEFAULT = QD_ReadBool(node, "NODEFAULT", false);
    for (std::int32_t i = 0; i < kColumnCount; ++i) {
        columns[i].Load(*node.FindChild(kColumnNames[i]));
    }

    const QD_NODE_RECORD* record = node.Find("VERSION");
    // A node without VERSION is treated as version 1: everything Reset covers is discarded, while
    // the rectangle, the base colour and NODEFAULT stay as read.
    if (record == nullptr || record->Int() < 2) {
        Reset();
    }
    if (record == nullptr || record->Int() < 3) {
        ResetReplayColumns();
    }
    // Only FORMAT is replaced for version 3; the three columns keep their stored ENABLE, position
    // and colour. Version 4 passes all three tests unchanged.
    if (record != nullptr && record->Int() == 3) {
        for (std::int32_t i : {REPLAYA, REPLAYB, REPLAYC}) {
            columns[i].FORMAT = "%d";
        }
    }
}

void QD_LAYOUT_RANKING::Save(QD_NODE& node) const {
    QD_LAYOUT_PARTS::Save(node);
    // Load goes by this number, so a table brought up to date in memory is not converted again
    // after it has been saved.
    node.WriteInt("VERSION", kVersion);
    node.WriteInt("FONTGUID", font.GUID);
    node.WriteInt("CURSORGUID", cursorSound.GUID);
    node.WriteInt("OKGUID", okSound.GUID);
    node.WriteInt("CANCELGUID", cancelSound.GUID);
    node.WriteInt("CSRCHRGUID", cursorCharacter.GUID);
    node.WriteInt("CSRCOLOR0", static_cast<std::int32_t>(CSRCOLOR0));
    node.WriteInt("CSRCOLOR1", static_cast<std::int32_t>(CSRCOLOR1));
    node.WriteInt("CSRHEIGHT0", CSRHEIGHT0);
    node.WriteInt("CSRHEIGHT1", CSRHEIGHT1);
    node.WriteInt("CSRCHRNO", CSRCHRNO);
    node.WriteInt("DISPNUM", DISPNUM);
    node.WriteInt("ALLNUM", ALLNUM);
    node.WriteInt("LINESPACE", LINESPACE);
    node.WriteInt("NAMESIZE", NAMESIZE);
    node.WriteBool("NODEFAULT", NODEFAULT);
    // The index picks the child name, as in Load: 6 is REPLAYA. The Column enum and kColumnNames
    // must therefore keep the same order.
    for (std::int32_t i = 0; i < kColumnCount; ++i) {
        columns[i].Save(*node.CreateChild(kColumnNames[i]));
    }
}

void QD_LAYOUT_RANKING::CopyOwn(const QD_LAYOUT_PARTS& other) {
    const auto& from = static_cast<const QD_LAYOUT_RANKING&>(other);
    font = from.font;
    cursorSound = from.cursorSound;
    okSound = from.okSound;
    cancelSound = from.cancelSound;
    cursorCharacter = from.cursorCharacter;
    CSRCHRNO = from.CSRCHRNO;
    CSRCOLOR0 = from.CSRCOLOR0;
    CSRCOLOR1 = from.CSRCOLOR1;
    CSRHEIGHT0 = from.CSRHEIGHT0;
    CSRHEIGHT1 = from.CSRHEIGHT1;
    DISPNUM = from.DISPNUM;
    ALLNUM = from.ALLNUM;
    LINESPACE = from.LINESPACE;
    NAMESIZE = from.NAMESIZE;
    NODEFAULT = from.NODEFAULT;
    columns = from.columns;
}
