/*
 * Reads, writes and prepares a sprite sheet. Load fills the patterns and animations from numbered
 * child nodes, cuts the collision boxes into cells under a budget, then loads the banks. Save
 * writes the stored values only, so the cells and texture coordinates are derived again after a
 * load. Acquire, Release, IsReady and CollectFiles pass through to the banks. Finish needs the
 * banks finished first, because it multiplies each pattern's rectangle by its bank's inverse
 * sizes.
 */
#include "QD/qd_sprite.hpp"

#include <algorithm>
#include <bit>

#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"
#include "framework/core/api/logger.hpp"

namespace {

// A stored count as a loop bound: 0 below, `limit` above.
std::int32_t Bounded(std::int32_t count, std::int32_t limit) noexcept { return std::clamp(count, 0, limit); }

// Records a node can hold: an upper bound for lists whose every entry is stored as records.
std::int32_t RecordRoom(const QD_NODE& node) noexcept {
    return node.Used() / static_cast<std::int32_t>(sizeof(QD_NODE_RECORD));
}

// A key is the prefix, a letter and an index padded to three digits, such as ATTX000. The padding
// does not cut longer numbers, so box 1000 reads ATTX1000. The count must not be negative, since
// it is cast to an unsigned size for reserve.
void ReadBoxes(const QD_NODE& node, const char* prefix, std::int32_t count, QD_SPRITE_BOXES& boxes) {
    boxes.reserve(static_cast<std::size_t>(count));
    for (std::int32_t j = 0; j < count; ++j) {
        QD_SPRITE_BOX box;
        box.x = QD_ReadFloat(node, QD_KeyName("%sX%03d", prefix, j), 0.0f);
        box.y = QD_ReadFloat(node, QD_KeyName("%sY%03d", prefix, j), 0.0f);
        // Sides are clamped on reading because the division into cells needs them in range: a
        // negative or NaN side becomes 0 and the box then gives no cells. The position is kept as
        // stored.
        box.w = QD_ClampBoxSide(QD_ReadFloat(node, QD_KeyName("%sW%03d", prefix, j), 0.0f));
        box.h = QD_ClampBoxSide(QD_ReadFloat(node, QD_KeyName("%sH%03d", prefix, j), 0.0f));
        boxes.push_back(box);
    }
}

void WriteBoxes(QD_NODE& node, const char* prefix, const QD_SPRITE_BOXES& boxes) {
    for (std::size_t j = 0; j < boxes.size(); ++j) {
        const int i = static_cast<int>(j);
        node.WriteFloat(QD_KeyName("%sX%03d", prefix, i), boxes[j].x);
        node.WriteFloat(QD_KeyName("%sY%03d", prefix, i), boxes[j].y);
        node.WriteFloat(QD_KeyName("%sW%03d", prefix, i), boxes[j].w);
        node.WriteFloat(QD_KeyName("%sH%03d", prefix, i), boxes[j].h);
    }
}

QD_SPRITE_PATTERN ReadPattern(const QD_NODE& node) {
    QD_SPRITE_PATTERN pattern;
    pattern.SELECT = QD_ReadBool(node, "SELECT", false);
    // The clamp makes the number usable as an index into the banks: a stored 9 becomes 7 and -1
    // becomes 0. Save writes the clamped number.
    pattern.BANK = std::clamp(QD_ReadInt(node, "BANK", 0), 0, QD_SPRITE::kBankCount - 1);
    pattern.RX = QD_ReadFloat(node, "RX", 0.0f);
    pattern.RY = QD_ReadFloat(node, "RY", 0.0f);
    pattern.RW = QD_ReadFloat(node, "RW", 0.0f);
    pattern.RH = QD_ReadFloat(node, "RH", 0.0f);
    pattern.CX = QD_ReadFloat(node, "CX", 0.0f);
    pattern.CY = QD_ReadFloat(node, "CY", 0.0f);
    // Each box is four records: a count beyond what the node holds names only absent boxes.
    const std::int32_t room = RecordRoom(node);
    ReadBoxes(node, "ATT", Bounded(QD_ReadInt(node, "ATTNUM", 0), room), pattern.att);
    ReadBoxes(node, "DEF", Bounded(QD_ReadInt(node, "DEFNUM", 0), room), pattern.def);
    return pattern;
}

void WritePattern(QD_NODE& node, const QD_SPRITE_PATTERN& pattern) {
    node.WriteBool("SELECT", pattern.SELECT);
    node.WriteInt("BANK", pattern.BANK);
    node.WriteFloat("RX", pattern.RX);
    node.WriteFloat("RY", pattern.RY);
    node.WriteFloat("RW", pattern.RW);
    node.WriteFloat("RH", pattern.RH);
    node.WriteFloat("CX", pattern.CX);
    node.WriteFloat("CY", pattern.CY);
    node.WriteInt("ATTNUM", static_cast<std::int32_t>(pattern.att.size()));
    node.WriteInt("DEFNUM", static_cast<std::int32_t>(pattern.def.size()));
    WriteBoxes(node, "ATT", pattern.att);
    WriteBoxes(node, "DEF", pattern.def);
}

QD_SPRITE_ANIM ReadAnimation(const QD_NODE& node) {
    QD_SPRITE_ANIM animation;
    animation.LOOP = QD_ReadInt(node, "LOOP", 0);
    // The smaller limit wins: a FRAMENUM of 1000000 in a node with room for 40 records reads 40
    // frames. Frames whose keys are absent get pattern 0 and count 0.
    const std::int32_t count =
        Bounded(QD_ReadInt(node, "FRAMENUM", 0), std::min(QD_SPRITE::kMaxFrames, RecordRoom(node)));
    animation.frames.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        animation.frames.push_back({QD_ReadInt(node, QD_KeyName("PTNNO%08d", i), 0),
                                    QD_ReadInt(node, QD_KeyName("COUNT%08d", i), 0)});
    }
    return animation;
}

void WriteAnimation(QD_NODE& node, const QD_SPRITE_ANIM& animation) {
    node.WriteInt("LOOP", animation.LOOP);
    node.WriteInt("FRAMENUM", static_cast<std::int32_t>(animation.frames.size()));
    for (std::size_t i = 0; i < animation.frames.size(); ++i) {
        node.WriteInt(QD_KeyName("PTNNO%08d", static_cast<int>(i)), animation.frames[i].PTNNO);
        node.WriteInt(QD_KeyName("COUNT%08d", static_cast<int>(i)), animation.frames[i].COUNT);
    }
}

// The sum is 64-bit because boxes can be many: one of 4096 by 4096 gives 257 * 257 = 66049 cells,
// and some 32500 of those would pass 32 bits.
std::int64_t CountCells(const QD_SPRITE_BOXES& boxes) {
    std::int64_t cells = 0;
    for (const QD_SPRITE_BOX& box : boxes) {
        cells += QD_CountCells(box);
    }
    return cells;
}

} // namespace

QD_SPRITE::QD_SPRITE() {
    kind = KIND;
    // Every bank is made here, since the other methods, Clear in the destructor among them,
    // dereference the pointers without a check.
    for (auto& bank : banks) {
        bank = std::make_unique<QD_TEXTURE>();
    }
    patterns.reserve(64);
}

QD_SPRITE::~QD_SPRITE() { Clear(); }

void QD_SPRITE::Clear() {
    // Forces the next Finish to compute the coordinates again. The pass counter is not reset, so
    // it counts over the whole life of the sheet.
    m_coordinatesValid = false;
    patterns.clear();
    animations.clear();
    for (auto& bank : banks) {
        bank->Clear();
    }
}

void QD_SPRITE::Load(const QD_NODE& node) {
    // Without this a second Load would append its patterns and animations to those of the first.
    Clear();
    QD_MNG::Load(node);
    BUILDIN = QD_ReadBool(node, "BUILDIN", false);
    AutoDivide = QD_ReadBool(node, "AutoDivide", true);
    // The stored count is bounded first and charged to the load budget second; the reserve and the
    // loop use the number that comes back, not the stored one.
    const std::int32_t patternCount = ChargedRecords(Bounded(QD_ReadInt(node, "PTN_NUM", 0), kMaxPatterns),
                                                     sizeof(QD_SPRITE_PATTERN), "sprite patterns");
    const std::int32_t animationCount = ChargedRecords(Bounded(QD_ReadInt(node, "ANIM_NUM", 0), kMaxAnimations),
                                                       sizeof(QD_SPRITE_ANIM), "sprite animations");
    patterns.reserve(static_cast<std::size_t>(patternCount));
    for (std::int32_t i = 0; i < patternCount; ++i) {
        patterns.push_back(ReadPattern(*node.FindIndexedChild("PTN", i)));
    }
    // Runs once all patterns are read, as the cell budget is shared by the whole sheet and spent
    // in pattern order.
    DivideBoxes();
    animations.reserve(static_cast<std::size_t>(animationCount));
    for (std::int32_t k = 0; k < animationCount; ++k) {
        animations.push_back(ReadAnimation(*node.FindIndexedChild("ANIM", k)));
    }
    for (std::int32_t b = 0; b < kBankCount; ++b) {
        Bank(b).Load(*node.FindIndexedChild("BANK", b));
    }
}

void QD_SPRITE::DivideBoxes() {
    std::int64_t budget = kMaxCells;
    bool overBudget = false;
    for (QD_SPRITE_PATTERN& pattern : patterns) {
        pattern.attDivided.clear();
        pattern.defDivided.clear();
        // Counting comes before any list grows, so a refused pattern takes no memory for cells and
        // its divided lists stay empty. The sheet's own limit is tested first, and a pattern that
        // fails it is not charged to the load budget.
        const std::int64_t cells = CountCells(pattern.att) + CountCells(pattern.def);
        // The sheet's cap bounds one sheet; the load budget bounds the cells of all sheets.
        if (cells > budget ||
            !ChargeLoad(static_cast<std::uint64_t>(cells), sizeof(QD_SPRITE_BOX), "sprite collision cells")) {
            overBudget = true;
            pattern.useDivided = false;
            continue;
        }
        // Only accepted patterns spend the budget, so a small pattern after a refused one can
        // still be divided. One 4096 by 4096 box leaves 4194304 - 66049 = 4128255 cells.
        budget -= cells;
        pattern.attDivided.reserve(static_cast<std::size_t>(CountCells(pattern.att)));
        pattern.defDivided.reserve(static_cast<std::size_t>(CountCells(pattern.def)));
        QD_DivideBoxes(pattern.att, pattern.attDivided);
        QD_DivideBoxes(pattern.def, pattern.defDivided);
        // The cells are made and charged even when AutoDivide is off; the flag only picks which
        // lists the collision tests get.
        pattern.useDivided = AutoDivide;
    }
    // One warning per call, however many patterns were refused.
    if (overBudget) {
        hvn::Logger.write(hvn::LogKind::Warning,
                          U"QD_SPRITE: too many collision cells; some patterns collide with their undivided boxes");
    }
}

void QD_SPRITE::Save(QD_NODE& node) const {
    QD_MNG::Save(node);
    node.WriteBool("BUILDIN", BUILDIN);
    node.WriteBool("AutoDivide", AutoDivide);
    node.WriteInt("PTN_NUM", static_cast<std::int32_t>(patterns.size()));
    node.WriteInt("ANIM_NUM", static_cast<std::int32_t>(animations.size()));
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        WritePattern(*node.CreateIndexedChild("PTN", static_cast<std::int32_t>(i)), patterns[i]);
    }
    for (std::size_t k = 0; k < animations.size(); ++k) {
        WriteAnimation(*node.CreateIndexedChild("ANIM", static_cast<std::int32_t>(k)), animations[k]);
    }
    for (std::int32_t b = 0; b < kBankCount; ++b) {
        banks[static_cast<std::size_t>(b)]->Save(*node.CreateIndexedChild("BANK", b));
    }
}

void QD_SPRITE::CollectFiles(QD_FILE_LIST& files) const {
    for (const auto& bank : banks) {
        bank->CollectFiles(files);
    }
}

void QD_SPRITE::Acquire() {
    for (auto& bank : banks) {
        bank->Acquire();
    }
}

void QD_SPRITE::Release() {
    for (auto& bank : banks) {
        bank->Release();
    }
}

bool QD_SPRITE::IsReady() {
    return std::all_of(banks.begin(), banks.end(), [](const auto& bank) { return bank->IsReady(); });
}

void QD_SPRITE::CollectPictures(std::vector<QD_PICTURE_SOURCE>& pictures) {
    for (const auto& bank : banks) {
        bank->CollectPending(pictures);
    }
}

void QD_SPRITE::Finish() {
    for (auto& bank : banks) {
        bank->Finish();
    }
    const BANK_INVERSES inverses = BankInverses();
    // Both parts are needed: the flag catches new patterns after a Load or Clear, the comparison
    // catches a bank whose size changed while the patterns stayed.
    if (m_coordinatesValid && inverses == m_coordinateInverses) {
        return;
    }
    m_coordinatesValid = true;
    m_coordinateInverses = inverses;
    ++m_coordinatePasses;
    for (QD_SPRITE_PATTERN& pattern : patterns) {
        // Clamped again although ReadPattern did so, because BANK is a public field that can
        // change after the load.
        const QD_TEXTURE& bank = Bank(std::clamp(pattern.BANK, 0, kBankCount - 1));
        pattern.u = pattern.RX * bank.invSizeX;
        pattern.v = pattern.RY * bank.invSizeY;
        // These are extents, not the far edge. With an inverse width of 1/256, RX 64 gives u =
        // 0.25 and RW 32 gives uw = 0.125.
        pattern.uw = pattern.RW * bank.invSizeX;
        pattern.vh = pattern.RH * bank.invSizeY;
    }
}

QD_SPRITE::BANK_INVERSES QD_SPRITE::BankInverses() const noexcept {
    BANK_INVERSES inverses{};
    for (std::size_t b = 0; b < banks.size(); ++b) {
        // Bits are compared instead of floats so that a NaN equals itself; as a float it would
        // differ each time and make every Finish compute again. Bank 3 uses slots 6 and 7.
        inverses[2 * b] = std::bit_cast<std::uint32_t>(banks[b]->invSizeX);
        inverses[2 * b + 1] = std::bit_cast<std::uint32_t>(banks[b]->invSizeY);
    }
    return inverses;
}
