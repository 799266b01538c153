#pragma once
// Reads of stored values that size a list or index a fixed table, bounded so damaged data cannot
// ask for billions of records or reach past a table. Every correction is logged as a warning.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

class QD_NODE;

// Far above what the editor makes for one list, far below what would exhaust memory.
inline constexpr std::int32_t QD_kMaxRecords = 65536;

// The count key of a stored record list ("PLACENUM", "WEAPONNUM", ...): absent or below 0 reads
// as 0, above QD_kMaxRecords as QD_kMaxRecords.
std::int32_t QD_ReadCount(const QD_NODE& node, std::string_view key);

// A value computed wide from stored 32-bit numbers, kept at the nearest value an int32 holds.
inline std::int32_t QD_Saturated(std::int64_t value) noexcept {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

// Where a correction made while a game runs is said instead of the log: a running game says each
// value's once, then counts. Counted is asked first, so that a correction only counted costs no
// text: a script may correct the same value thousands of times a step.
class QD_CORRECTION_SINK {
public:
    // True when the correction of the value `what` is counted, not said: its text is not made.
    virtual bool Counted(std::string_view what) = 0;
    // Says the correction of `what` with its warning's text.
    virtual void Say(std::string_view what, const std::string& text) = 0;

protected:
    ~QD_CORRECTION_SINK() = default;
};

// `value` when it lies in lo to hi, else `replacement`; `what` names it in the warning, which goes
// to `sink` when one is given.
std::int32_t QD_ReplaceLoaded(std::int32_t value, std::int32_t lo, std::int32_t hi, std::int32_t replacement,
                              std::string_view what, QD_CORRECTION_SINK* sink = nullptr);
// `value` clamped into lo to hi.
inline std::int32_t QD_ClampLoaded(std::int32_t value, std::int32_t lo, std::int32_t hi, std::string_view what,
                                   QD_CORRECTION_SINK* sink = nullptr) {
    return QD_ReplaceLoaded(value, lo, hi, value < lo ? lo : hi, what, sink);
}
