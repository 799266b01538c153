#pragma once
// QD_SCROLL_BANK: the stored form of one texture bank of a scroll map (the child "BANK" b).
//
// FIXME: stands in for QD_TEXTURE until the texture reference lands; it keeps the bank's keys so
// a map loads and saves without loss, but fetches no image (acquire, is-ready and finish of the
// map treat every bank as ready). Replace it by QD_TEXTURE and forward the media operations.
#include <cstdint>
#include <string>
#include <vector>

class QD_NODE;

struct QD_SCROLL_BANK {
    std::string IMAGENAME;               // code page 932 bytes; empty = no image
    std::uint32_t COLORKEY = 0xFF000000u; // ARGB; a new bank keys out opaque black
    float SIZEX = 0.0f, SIZEY = 0.0f;    // pixels as stored
    bool BUILDIN = false;                // the image bytes travel in MEMORY
    std::int32_t MEMORYSIZE = 0;
    std::vector<std::uint8_t> memory;    // built-in bytes, MEMORYSIZE long (zero-filled past MEMORY)

    // Empties the bank; the colour key keeps its value.
    void Clear();
    void Load(const QD_NODE& node);
    // A width or height outside 1 to 8192 is written as 0.
    void Save(QD_NODE& node) const;
    // The image file to ship with the game, or nothing for an empty or built-in bank.
    void CollectFiles(std::vector<std::string>& files) const;
};
