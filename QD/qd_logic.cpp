/*
 * Converts a logic cell between project node, typed fields and a binary record of 32-bit words.
 * Load narrows the node's integers to the field types, Encode widens them into the record, and
 * Decode reverses that. Encode and Decode must agree on every offset, and both expect a record of
 * at least 32 + 4 * kParams bytes.
 */
#include "QD/qd_logic.hpp"


#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"

namespace {

// Writes the low byte first whatever the host's byte order, and needs no alignment: 0x01020304 is
// stored as 04 03 02 01.
void PutWord(std::uint8_t* at, std::int32_t value) noexcept {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
}

std::int32_t GetWord(const std::uint8_t* at) noexcept {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) {
        bits |= std::uint32_t{at[i]} << (8 * i);
    }
    return static_cast<std::int32_t>(bits);
}

} // namespace

void QD_LOGIC::Load(const QD_NODE& node) {
    *this = QD_LOGIC{};
    // The narrowing casts keep only the low bits, so a node value of 200 becomes -56 here.
    GROUP = static_cast<std::int8_t>(QD_ReadInt(node, "GROUP", 0));
    INDEX = static_cast<std::int8_t>(QD_ReadInt(node, "INDEX", 0));
    OUTDIR = static_cast<std::uint8_t>(QD_ReadInt(node, "OUTDIR", 0));
    WAIT = static_cast<std::int8_t>(QD_ReadInt(node, "WAIT", 0));
    WORK = static_cast<std::int8_t>(QD_ReadInt(node, "WORK", 0));
    FRAME = QD_ReadInt(node, "FRAME", 0);
    COMMENT = static_cast<std::int16_t>(QD_ReadInt(node, "COMMENT", 0));
    for (std::int32_t i = 0; i < kParams; ++i) {
        PARAM[i] = QD_ReadInt(node, QD_KeyName("PARAM%03d", i), 0);
    }
}

void QD_LOGIC::Encode(std::uint8_t* record) const noexcept {
    PutWord(record + 0, GROUP);
    PutWord(record + 4, INDEX);
    PutWord(record + 8, static_cast<std::int8_t>(OUTDIR)); // stop (255) is stored as -1
    PutWord(record + 12, WAIT);
    PutWord(record + 16, FRAME);
    PutWord(record + 20, COMMENT);
    PutWord(record + 24, WORK);
    // Decode ignores this word; writing zero keeps the record's bytes fully defined.
    PutWord(record + 28, 0);
    for (std::int32_t i = 0; i < kParams; ++i) {
        // Parameters follow the eight header words, so PARAM[2] sits at byte 40.
        PutWord(record + 32 + 4 * i, PARAM[i]);
    }
}

QD_LOGIC QD_LOGIC::Decode(const std::uint8_t* record) noexcept {
    QD_LOGIC cell;
    cell.GROUP = static_cast<std::int8_t>(GetWord(record + 0));
    cell.INDEX = static_cast<std::int8_t>(GetWord(record + 4));
    // Keeping the low byte undoes Encode's sign change: 255 is stored as -1 and comes back as 255.
    cell.OUTDIR = static_cast<std::uint8_t>(GetWord(record + 8));
    cell.WAIT = static_cast<std::int8_t>(GetWord(record + 12));
    cell.FRAME = GetWord(record + 16);
    cell.COMMENT = static_cast<std::int16_t>(GetWord(record + 20));
    cell.WORK = static_cast<std::int8_t>(GetWord(record + 24));
    for (std::int32_t i = 0; i < kParams; ++i) {
        cell.PARAM[i] = GetWord(record + 32 + 4 * i);
    }
    return cell;
}
