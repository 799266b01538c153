/*
 * Supplies the raw counter readings for measuring elapsed time and logs a reading with its unit
 * appended.
 */
#include "framework/core/measuring_clocks.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

#include "framework/core/logger.hpp"
#include "framework/core/formatter.hpp"
#include "framework/core/time.hpp"

namespace hvn::detail {

uint64 ReadTimeStampCounter() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    // Counts time-stamp ticks here but nanoseconds in the other branch, so readings are comparable
    // only within one build.
    return __rdtsc();
#else
    return Time::GetNanosec();
#endif
}

uint64 MillisecCounter() { return Time::GetMillisec(); }
uint64 MicrosecCounter() { return Time::GetMicrosec(); }

void LogClockReading(uint64 reading, const char32_t* unit) {
    String text = ToString(reading);
    text.append(unit);
    Logger.writeln(text);
}

} // namespace hvn::detail
