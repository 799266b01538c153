// The vertical forms of a face: its GSUB 'vert' single substitutions, read once per font.
// Offsets count from the start of the table that holds them; every read is checked against the
// end of the GSUB data, so a broken table gives fewer entries, never a read outside it; a work
// budget stops a table whose ranges and repeated subtables would take billions of steps.
#include "framework/font/font_data.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OPENTYPE_VALIDATE_H
#include FT_TRUETYPE_TABLES_H

#include "framework/core/api/logger.hpp"
#include "framework/core/text/format_placeholders.hpp"

namespace hvn {
namespace {

// A big-endian view of [begin, end).
struct Table {
    const uint8* begin = nullptr;
    const uint8* end = nullptr;

    bool has(size_t offset, size_t count) const {
        return begin && begin <= end && offset <= size_t(end - begin) && count <= size_t(end - begin) - offset;
    }
    // 0 past the end (reads as an empty count or a null offset).
    uint16 u16(size_t offset) const {
        if (!has(offset, 2)) return 0;
        return static_cast<uint16>((begin[offset] << 8) | begin[offset + 1]);
    }
    Table at(size_t offset) const {
        if (!has(offset, 0)) return {end, end};
        return {begin + offset, end};
    }
};

} // namespace

namespace detail {
// Glyph indices are 16-bit: a longer coverage only repeats glyphs.
constexpr size_t MaxCoverage = 65536;
// The glyphs a coverage table lists, in coverage order.
Array<uint16> ReadCoverage(const uint8* coverage, const uint8* end) {
    const Table t{coverage, end};
    Array<uint16> glyphs;
    const uint16 format = t.u16(0);
    const uint16 count = t.u16(2);
    if (format == 1) {
        for (uint32 i = 0; i < count && t.has(4 + 2 * i, 2); ++i) glyphs.push_back(t.u16(4 + 2 * i));
        return glyphs;
    } else if (format == 2) {
        for (uint32 i = 0; i < count && t.has(4 + 6 * i, 6); ++i) {
            const uint16 first = t.u16(4 + 6 * i), last = t.u16(4 + 6 * i + 2);
            for (uint32 g = first; g <= last && glyphs.size() < MaxCoverage; ++g) glyphs.push_back(static_cast<uint16>(g));
        }
    }
    return glyphs;
}
} // namespace detail

void FontData::readSingleSubstitutionLookup(const uint8* lookup, const uint8* end, size_t& budget) {
    const Table t{lookup, end};
    if (t.u16(0) != 1) return;
    const uint16 subtableCount = t.u16(4);
    for (uint32 i = 0; i < subtableCount && t.has(6 + 2 * i, 2) && budget > 0; ++i) {
        const Table sub = t.at(t.u16(6 + 2 * i));
        const uint16 format = sub.u16(0);
        if (format != 1 && format != 2) continue;
        const Table coverage = sub.at(sub.u16(2));
        const Array<uint16> covered = detail::ReadCoverage(coverage.begin, coverage.end);
        if (covered.size() > budget) {
            budget = 0;
            return;
        }
        budget -= covered.size();
        for (size_t j = 0; j < covered.size(); ++j) {
            uint16 substitute;
            if (format == 1) {
                substitute = static_cast<uint16>(covered[j] + sub.u16(4));
            } else {
                if (j >= sub.u16(4) || !sub.has(6 + 2 * j, 2)) break;
                substitute = sub.u16(6 + 2 * j);
            }
            m_verticalMap.emplace(covered[j], substitute);  // the first mapping wins
        }
    }
}

void FontData::generateVerticalGlyphTable() {
    m_verticalTableGenerated = true;
    FT_Bytes base = nullptr, gdef = nullptr, gpos = nullptr, gsub = nullptr, jstf = nullptr;
    if (FT_OpenType_Validate(m_face.face(), FT_VALIDATE_GSUB, &base, &gdef, &gpos, &gsub, &jstf) != 0) return;
    if (gsub) {
        // The validator has checked the table; its length still bounds every read here.
        FT_ULong length = 0;
        FT_Load_Sfnt_Table(m_face.face(), FT_MAKE_TAG('G', 'S', 'U', 'B'), 0, nullptr, &length);
        const Table g{gsub, gsub + length};
        const Table features = g.at(g.u16(6));
        const Table lookups = g.at(g.u16(8));
        const uint16 featureCount = features.u16(0);
        size_t budget = size_t(1) << 22;
        for (uint32 f = 0; f < featureCount && features.has(2 + 6 * f, 6); ++f) {
            const uint8* tag = features.begin + 2 + 6 * f;
            if (tag[0] != 'v' || tag[1] != 'e' || tag[2] != 'r' || tag[3] != 't') continue;
            const Table feature = features.at(features.u16(2 + 6 * f + 4));
            const uint16 lookupCount = feature.u16(2);
            for (uint32 i = 0; i < lookupCount && feature.has(4 + 2 * i, 2); ++i) {
                const uint16 index = feature.u16(4 + 2 * i);
                if (!lookups.has(2 + 2 * size_t(index), 2)) continue;
                const Table lookup = lookups.at(lookups.u16(2 + 2 * size_t(index)));
                readSingleSubstitutionLookup(lookup.begin, lookup.end, budget);
            }
        }
    }
    FT_OpenType_Free(m_face.face(), base);
    FT_OpenType_Free(m_face.face(), gdef);
    FT_OpenType_Free(m_face.face(), gpos);
    FT_OpenType_Free(m_face.face(), gsub);
    FT_OpenType_Free(m_face.face(), jstf);
    Logger.write(LogKind::Debug,
                 FormatPlaceholders(U"ℹ️ Vertical glyph table generated (table size: {0})", m_verticalMap.size()));
}

} // namespace hvn
