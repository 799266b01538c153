#pragma once
// hvn::FontLibrary: a FreeType library whose every allocation is counted, the one place where a
// face is opened from a font's bytes, and the font files its faces read (FontFileCache). What
// FreeType holds is charged to the process's memory ledger for as long as it holds it (the faces'
// whole lives, not only their openings). An opening may hold at most MaxStepBytes more than
// before it began, and no more than the ledger has room for: a face whose tables state counts
// that would make FreeType allocate more is refused, whatever its file's size. After the opening
// FreeType's allocations are charged whatever the limit, since it does not survive every refused
// one (one refused while it reads a face's variation tables ends the process when the face is
// done); what a face makes it spend then is bounded before it is asked (the variation tables by
// FontFace::makeHbFont, a strike's bitmap by FontFace::loadGlyph, an outline's bitmap by the one
// who renders it).
#include <cstddef>

#include "framework/core/base/types.hpp"
#include "framework/font/font_file_cache.hpp"

typedef struct FT_FaceRec_* FT_Face;
typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_MemoryRec_* FT_Memory;

namespace hvn {

class FontLibrary {
public:
    // What FreeType may allocate for one step on a face: its opening, the copies of its variation
    // axes and named instances that making its HarfBuzz font asks for, or a glyph's bitmap from a
    // strike (2,048 pixels square at 4 bytes a pixel). The faces the player meets take from 1 KB
    // (Symbola, a TrueType face) to 3 MB (a CFF collection of Noto CJK, 26 MB) to open.
    static constexpr int64 MaxStepBytes = int64{16} << 20;

    // openBudget: what an opening may allocate, MaxStepBytes, or less for a test.
    explicit FontLibrary(int64 openBudget = MaxStepBytes);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // False when FreeType did not start.
    bool isOpen() const noexcept { return m_library != nullptr; }
    FT_Library handle() const noexcept { return m_library; }
    FontFileCache& files() noexcept { return m_files; }

    struct Opened {
        FT_Face face = nullptr;
        bool pastBudget = false;      // refused because the opening asked for more than its budget
        bool pastMemoryLimit = false; // refused because the memory ledger had no room for it
    };
    // Face 0 of the font in bytes, which must outlive the face (FreeType reads them in place).
    Opened openFace(const Byte* bytes, std::size_t size);

    // What FreeType holds now, and the most it held during the last opening beyond what it held
    // before it.
    int64 heldBytes() const noexcept;
    int64 lastOpenPeakBytes() const noexcept;

    struct Counter; // FT_Memory's user data

private:
    Counter* m_counter = nullptr;
    int64 m_openBudget = MaxStepBytes;
    FT_Memory m_memory = nullptr;
    FT_Library m_library = nullptr;
    FontFileCache m_files;
};

} // namespace hvn
