/*
 * Sets up constants during static initialisation: two clock readings, the log page's style text
 * and a table of polygon corner points, plus a lock made on first use. The clock readings and the
 * table are computed at run time, so an initialiser in another translation unit must not count on
 * them being ready.
 */
#include "framework/core/engine/static_setup.hpp"

#include <cmath>

#include "framework/core/time/time.hpp"

namespace hvn::detail {

namespace {
// Packs the polygons back to back by corner count: n = 6 fills indices 0 to 5, n = 7 starts at
// UnitCircleOffset(7) = 1 * 12 / 2 = 6, and n = 40 ends at 804, the last of 805 entries.
std::array<Float2, UnitCircleTableSize> MakeUnitCircleTable() {
    std::array<Float2, UnitCircleTableSize> table{};
    for (uint32 n = UnitCircleMinCorners; n <= UnitCircleMaxCorners; ++n) {
        const float step = 6.2831855f / static_cast<float>(n);
        for (uint32 j = 0; j < n; ++j) {
            // Multiplied afresh for each corner, so rounding errors do not build up as they would
            // in a running sum.
            const float angle = static_cast<float>(j) * step;
            table[UnitCircleOffset(n) + j] = {std::cos(angle), -std::sin(angle)};
        }
    }
    return table;
}

// Starts inside an open title and stops inside an open h2, so the page's writer supplies the text
// on both sides.
constexpr std::string_view LogStyle =
    "</title>\n"
    "<style>\n"
    "body { background-color: #f9f9f9; font-family: 'Segoe UI','メイリオ','Meiryo','ヒラギノ角ゴ Pro W3',"
    "'Hiragino Kaku Gothic Pro','Osaka','ＭＳ Ｐゴシック','MS PGothic','Arial',sans-serif; }\n"
    "h2 { color: #333333; text-align: center; font-size: 28px; }\n"
    "div { font-size: 14px; line-height: 2; word-wrap: break-word; }\n"
    "div.error { padding-left: 14px; background-color: #f44336; color: #ffffff; }\n"
    "div.fail { padding-left: 14px; background-color: #ff9800; color: #ffffff; }\n"
    "div.warning { padding-left: 14px; background-color: #ff9800; color: #ffffff; }\n"
    "div.script { padding-left: 14px; background-color: #d9eeda; color: #333333; }\n"
    "div.app { padding-left: 14px; background-color: #ffffff; color: #333333; }\n"
    "div.info { padding-left: 14px; background-color: #e3f2fd; color: #333333; }\n"
    "div.debug { padding-left: 14px; background-color: #f5f5f5; color: #333333; }\n"
    "div.trace { padding-left: 14px; background-color: #f5f5f5; color: #333333; }\n"
    "div.messages { margin: 0 10% 28px; padding: 0 0 28px; border: 1px solid; border-color: #dddddd; "
    "border-radius: 2px; box-shadow: 0 1px 1px rgba(0,0,0,.05); }\n"
    "</style>\n"
    "</head>\n"
    "<body>\n"
    "<h2>";
} // namespace

// Defined in this order on purpose: one translation unit initialises in declaration order.
const uint64 ProcessStartMillisec = Time::GetMillisec();

std::mutex& TraceLock() noexcept {
    // A function-local static is constructed on first call, thread-safely, so even another file's
    // initialiser can take the lock.
    static std::mutex lock;
    return lock;
}

const uint64 LoggerStartMillisec = Time::GetMillisec();

const std::string_view LogDocumentStyle = LogStyle;

const std::array<Float2, UnitCircleTableSize> UnitCircleTable = MakeUnitCircleTable();

} // namespace hvn::detail
