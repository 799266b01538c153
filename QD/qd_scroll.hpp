#pragma once
// QD_SCROLL: a tile scroll map (asset kind 5), drawn by the background layers of stages.
//
// The map is width x height tips (tiles) of TIPSIZEX x TIPSIZEY pixels. Its tip buffer holds
// storage width x storage height tips cut into blocks of 8 x 8: the blocks follow each other row by
// row, and inside a block the 64 tips follow row by row (QD_SCROLL::TipIndex). TIPDATA stores the
// buffer in this order, one little-endian word per tip.
//
// Application thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "QD/qd_mng.hpp"
#include "QD/qd_texture.hpp"

// One tip: a 32-bit word. Bits 1-8, 12 and 29-31 are unused here and kept as loaded.
struct QD_SCROLL_TIP {
    std::uint32_t bits = 0;

    // Bit 0: the tip is drawn and can collide.
    bool Present() const noexcept { return (bits & 1u) != 0; }
    // Bits 9-11: the bank (0 to 7) holding the picture; the ninth bank cannot be chosen.
    std::int32_t Bank() const noexcept { return static_cast<std::int32_t>((bits >> 9) & 7u); }
    // Bits 13-18 and 19-24: the picture's column and row in the bank image, in tips.
    std::int32_t Column() const noexcept { return static_cast<std::int32_t>((bits >> 13) & 63u); }
    std::int32_t Row() const noexcept { return static_cast<std::int32_t>((bits >> 19) & 63u); }
    // Bits 25-28: the hit shape 0 to 15 (QD_ScrollHitShape).
    std::int32_t Shape() const noexcept { return static_cast<std::int32_t>((bits >> 25) & 15u); }
    // Present with any of bits 25-31 set (the word is at least 0x2000000).
    bool Collides() const noexcept { return Present() && bits >= 0x2000000u; }
    // Whether the point (offset x, offset y) pixels inside a tip of the given size is solid: the
    // tip collides and its shape's mask has the bit of the eighth holding the point. Points
    // outside the tip, and tip sizes below 1, are never solid.
    bool IsSolidAt(std::int32_t offsetX, std::int32_t offsetY, std::int32_t tipWidth,
                   std::int32_t tipHeight) const noexcept;
};
static_assert(sizeof(QD_SCROLL_TIP) == 4);

// The 8 x 8 mask of a hit shape: one byte per row from the top, the most significant bit the
// leftmost eighth of the tip. Shape must be 0 to 15.
using QD_SCROLL_SHAPE = std::array<std::uint8_t, 8>;
const QD_SCROLL_SHAPE& QD_ScrollHitShape(std::int32_t shape) noexcept;

class QD_SCROLL : public QD_MNG {
public:
    static constexpr std::int32_t KIND = QD_KIND_SCROLL;
    static constexpr std::int32_t kNewSize = 256; // tips a side of a new map
    static constexpr std::int32_t kBankCount = 9;
    static constexpr std::int32_t kBlock = 8;     // tips a side of one storage block
    // Largest tip buffer a map may ask for (64 MiB); larger sizes are damaged data.
    static constexpr std::int64_t kMaxTips = std::int64_t{1} << 24;

    // Nine empty banks, no tips until a size is set (the factory or the load sets one).
    QD_SCROLL();

    // A new map: 256 x 256 zeroed tips of 32 x 32 pixels.
    void InitNew() {
        SIZEX = SIZEY = ALLSIZEX = ALLSIZEY = kNewSize;
        TIPSIZEX = TIPSIZEY = 32;
        tips.assign(static_cast<std::size_t>(kNewSize) * kNewSize, QD_SCROLL_TIP{});
    }

    // Frees the tips, empties the banks, sets the sizes to 0 and the tip size to 32 x 32;
    // SPLITSIZE and GRID keep their values.
    void Clear();

    // Reads the map. Storage sizes that are not positive multiples of 8, a buffer above kMaxTips
    // tips, or a tip size below 1 cannot be laid out: the map is then left empty (all sizes 0, no
    // tips) and the fault is logged. A width or height outside 0 to the storage size is clamped
    // into it. A TIPDATA of the wrong length is reported as an assertion; the tips it holds are
    // copied and the rest stay 0.
    void Load(const QD_NODE& node) override;
    void Save(QD_NODE& node) const override;
    void CollectFiles(QD_FILE_LIST& files) const override;
    // The media protocol over banks 0 to 8 in order; IsReady stops at the first bank not ready.
    void Acquire() override;
    void Release() override;
    bool IsReady() override;
    void Finish() override;
    void CollectPictures(std::vector<QD_PICTURE_SOURCE>& pictures) override;

    // Index in the tip buffer of the tip at column x, row y, for a buffer storageWidth tips wide
    // (a multiple of 8). No range check.
    static constexpr std::int64_t TipIndex(std::int32_t storageWidth, std::int32_t x, std::int32_t y) noexcept {
        const std::int64_t blocks = storageWidth / kBlock;
        return ((std::int64_t{y} / kBlock) * blocks + x / kBlock) * (kBlock * kBlock) + (y % kBlock) * kBlock +
               x % kBlock;
    }
    // The tip at column x, row y of the map; an empty tip outside width x height.
    QD_SCROLL_TIP GetTip(std::int32_t x, std::int32_t y) const noexcept;
    // Whether the map point (pixel x, pixel y) is solid (QD_SCROLL_TIP::IsSolidAt of its tip).
    bool IsSolidAt(std::int32_t pixelX, std::int32_t pixelY) const noexcept;

    QD_TEXTURE& Bank(std::int32_t index) noexcept { return *banks[static_cast<std::size_t>(index)]; }
    const QD_TEXTURE& Bank(std::int32_t index) const noexcept { return *banks[static_cast<std::size_t>(index)]; }

    std::vector<QD_SCROLL_TIP> tips; // ALLSIZEX x ALLSIZEY tips, blocked order
    // Always nine; owned pointers, so that a const Save can bring the banks' sizes into range.
    std::array<std::unique_ptr<QD_TEXTURE>, kBankCount> banks;
    std::int32_t SIZEX = 0, SIZEY = 0;       // the drawn map, tips
    std::int32_t ALLSIZEX = 0, ALLSIZEY = 0; // the tip buffer, tips
    std::int32_t TIPSIZEX = 32, TIPSIZEY = 32; // pixels
    std::int32_t SPLITSIZE = 258;            // editor setting, at least 16
    bool GRID = false;                       // editor setting
};
