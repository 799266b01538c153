// The text form of a polygon: its rings as a standard stream writes numbers.
#include <sstream>
#include <string>

#include "framework/core/text/format_data.hpp"
#include "framework/math/polygon.hpp"

namespace hvn {

namespace {

void AppendRing(std::ostringstream& out, const Array<Vec2>& ring) {
    out << '(';
    for (std::size_t i = 0; i < ring.size(); ++i) {
        if (i != 0) out << ',';
        out << '(' << ring[i].x << ',' << ring[i].y << ')';
    }
    out << ')';
}

} // namespace

void Formatter(FormatData& data, const Polygon& value) {
    std::ostringstream out;
    out << '(';
    AppendRing(out, value.outer());
    for (const Array<Vec2>& hole : value.holes()) {
        out << ',';
        AppendRing(out, hole);
    }
    out << ')';
    for (const char ch : out.str()) data.text.push_back(static_cast<char32_t>(static_cast<unsigned char>(ch)));
}

} // namespace hvn
