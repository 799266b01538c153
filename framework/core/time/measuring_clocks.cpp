/*
 * Supplies the counters that the MeasuringClock template is instantiated with, and writes a
 * reading followed by its unit to the log or the print overlay.
 */
#include "framework/core/time/measuring_clocks.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

#include "framework/core/api/logger.hpp"
#include "framework/core/text/formatter.hpp"
#include "framework/core/api/print_overlay.hpp"
#include "framework/core/time/time.hpp"

namespace hvn::detail {

// Uses the processor's time stamp counter on x86; elsewhere the nanosecond clock stands in, so
// readings there count nanoseconds.
uint64 ReadTimeStampCounter() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return Time::GetNanosec();
#endif
}

uint64 MillisecCounter() { return Time::GetMillisec(); }
uint64 MicrosecCounter() { return Time::GetMicrosec(); }

namespace {

String ClockReadingText(uint64 reading, const char32_t* unit) {
    String text = ToString(reading);
    text.append(unit);
    return text;
}

} // namespace

void LogClockReading(uint64 reading, const char32_t* unit) { Logger.writeln(ClockReadingText(reading, unit)); }

void PrintClockReading(uint64 reading, const char32_t* unit) { WritePrint(ClockReadingText(reading, unit)); }

} // namespace hvn::detail
