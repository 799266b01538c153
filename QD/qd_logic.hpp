#pragma once
// QD_LOGIC: one command cell of a task-script sheet, and its stored 96-byte record of the sheet's
// "LOGICARRAY".
//
// The in-memory layout is fixed: the interpreter copies PARAM000 through refB as one block and
// the script's link pass stores asset references in place of parameter word pairs (PARAMn and
// PARAMn+1, n even, hold one pointer), so the words are 8-byte aligned and the two reference
// slots follow them directly.
#include <cstddef>
#include <cstdint>
#include <cstring>

class QD_MNG;
class QD_NODE;

// Command categories; the command number selects within one.
enum QD_LOGIC_GROUP : std::int8_t {
    QD_LOGIC_NONE = 0, // empty cell
    QD_LOGIC_GATE = 1,
    QD_LOGIC_LABEL = 2,
    QD_LOGIC_CTRL = 3,
    QD_LOGIC_MOVE = 4,
    QD_LOGIC_ATTACK = 5,
    QD_LOGIC_DRAW = 6,
    QD_LOGIC_SOUND = 7,
    QD_LOGIC_BG = 8,
    QD_LOGIC_SCORE = 9,
    QD_LOGIC_VAR = 10,
    QD_LOGIC_PHYSICS = 11,
};

// Exit directions (OUTDIR).
inline constexpr std::uint8_t QD_LOGIC_OUT_DOWN = 0;
inline constexpr std::uint8_t QD_LOGIC_OUT_RIGHT = 1;
inline constexpr std::uint8_t QD_LOGIC_OUT_STOP = 255;

struct QD_LOGIC {
    static constexpr std::int32_t kParams = 16;
    static constexpr std::size_t kRecordSize = 96; // bytes of one stored record

    std::int8_t GROUP = 0;   // QD_LOGIC_GROUP
    std::int8_t INDEX = 0;   // command within the category
    std::uint8_t OUTDIR = 0; // 0 down, 1 right, 255 stop
    std::int8_t WAIT = 0;    // 0 none, 1 until done, 2 FRAME frames, 3 frames in work variable WORK
    std::uint8_t sheet = 0;  // number of the sheet holding the cell; set by the link pass
    std::uint8_t reserved = 0;
    std::int16_t COMMENT = 0; // 1-based index into the script's comments; 0 none
    std::int32_t FRAME = 0;
    std::int8_t WORK = 0;
    alignas(8) std::int32_t PARAM[kParams] = {};
    QD_MNG* refA = nullptr; // references of "Shot" cells, set by the link pass
    QD_MNG* refB = nullptr;

    // The reference the link pass stored over PARAMn and PARAMn+1 (n even, 0..14).
    QD_MNG* ParamRef(std::int32_t n) const noexcept {
        QD_MNG* ref;
        std::memcpy(&ref, &PARAM[n], sizeof ref);
        return ref;
    }
    void SetParamRef(std::int32_t n, QD_MNG* ref) noexcept { std::memcpy(&PARAM[n], &ref, sizeof ref); }

    bool IsEmpty() const noexcept { return GROUP == QD_LOGIC_NONE; }

    // Reads the cell from an indexed "LOGIC" child: every stored field from its int key, narrowed
    // to the field's width, 0 when absent; the sheet number, reserved byte and slots are cleared.
    void Load(const QD_NODE& node);

    // The 96-byte record: the first seven fields as sign-extended 32-bit words, a zero word, then
    // the 16 parameters, all little-endian.
    void Encode(std::uint8_t* record) const noexcept;
    // Reads a record: fields from the words' low bits, reference slots empty, sheet 0.
    static QD_LOGIC Decode(const std::uint8_t* record) noexcept;
};

static_assert(sizeof(QD_LOGIC) == 96);
static_assert(offsetof(QD_LOGIC, PARAM) == 16);
static_assert(offsetof(QD_LOGIC, refA) == offsetof(QD_LOGIC, PARAM) + 64, "slots follow the words");
static_assert(offsetof(QD_LOGIC, refB) == offsetof(QD_LOGIC, refA) + sizeof(void*));
