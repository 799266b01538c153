#pragma once
// Clocks that note a start value at construction and report the distance to the current value
// of their counter (wrapping unsigned arithmetic): milliseconds, microseconds or processor cycles.
#include "framework/core/base/types.hpp"

namespace hvn {

namespace detail {
uint64 ReadTimeStampCounter() noexcept;
// "<reading><unit>" to the log as an app entry, or as a new line of the print overlay.
void LogClockReading(uint64 reading, const char32_t* unit);
void PrintClockReading(uint64 reading, const char32_t* unit);
} // namespace detail

template <uint64 (*Counter)(), const char32_t* Unit>
class MeasuringClock {
public:
    MeasuringClock() : m_start(Counter()) {}
    uint64 reading() const { return Counter() - m_start; }
    void log() const { detail::LogClockReading(reading(), Unit); }
    void print() const { detail::PrintClockReading(reading(), Unit); }

private:
    uint64 m_start;
};

namespace detail {
inline constexpr char32_t MillisecUnit[] = U"ms";
inline constexpr char32_t MicrosecUnit[] = U"us";
inline constexpr char32_t CycleUnit[] = U"cycles";
uint64 MillisecCounter();
uint64 MicrosecCounter();
} // namespace detail

class MillisecClock : public MeasuringClock<detail::MillisecCounter, detail::MillisecUnit> {
public:
    uint64 ms() const { return reading(); }
};

class MicrosecClock : public MeasuringClock<detail::MicrosecCounter, detail::MicrosecUnit> {
public:
    uint64 us() const { return reading(); }
};

class RDTSCClock : public MeasuringClock<detail::ReadTimeStampCounter, detail::CycleUnit> {
public:
    uint64 cycles() const { return reading(); }
};

} // namespace hvn
