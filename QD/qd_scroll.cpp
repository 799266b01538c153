/*
 * Loads and saves tile maps, forwards picture work to the texture banks, and answers which tip
 * covers a map pixel and whether that pixel is solid. A load empties the map, reads sizes and
 * banks, checks the layout, charges for the buffer, and then allocates and fills it; a refusal on
 * the way leaves zero sizes and no tips. Lookups go from pixel to tip to one bit of an 8 x 8 hit
 * mask, and treat everything outside the drawn size as empty.
 */
#include "QD/qd_scroll.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "QD/qd_archive_log.hpp"
#include "QD/qd_assert.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"

namespace {

// A row's position is the shape number stored in the tip word, so reordering rows would change the
// collision of saved maps.
constexpr std::array<QD_SCROLL_SHAPE, 16> kHitShapes = {{
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, // nothing
    {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, // whole tip
    {0x00, 0x7e, 0x7e, 0x7e, 0x7e, 0x7e, 0x7e, 0x00}, // inner square, one eighth inset
    {0x00, 0x00, 0x3c, 0x3c, 0x3c, 0x3c, 0x00, 0x00}, // inner square, two eighths inset
    {0xff, 0xfe, 0xfc, 0xf8, 0xf0, 0xe0, 0xc0, 0x80}, // upper-left triangle
    {0xff, 0x7f, 0x3f, 0x1f, 0x0f, 0x07, 0x03, 0x01}, // upper-right triangle
    {0x80, 0xc0, 0xe0, 0xf0, 0xf8, 0xfc, 0xfe, 0xff}, // lower-left triangle
    {0x01, 0x03, 0x07, 0x0f, 0x1f, 0x3f, 0x7f, 0xff}, // lower-right triangle
    {0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff}, // lower half
    {0xff, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00}, // upper half
    {0xf0, 0xf0, 0xf0, 0xf0, 0xf0, 0xf0, 0xf0, 0xf0}, // left half
    {0x0f, 0x0f, 0x0f, 0x0f, 0x0f, 0x0f, 0x0f, 0x0f}, // right half
    {0xf0, 0xf0, 0xf0, 0xf0, 0x00, 0x00, 0x00, 0x00}, // upper-left quarter
    {0x0f, 0x0f, 0x0f, 0x0f, 0x00, 0x00, 0x00, 0x00}, // upper-right quarter
    {0x00, 0x00, 0x00, 0x00, 0xf0, 0xf0, 0xf0, 0xf0}, // lower-left quarter
    {0x00, 0x00, 0x00, 0x00, 0x0f, 0x0f, 0x0f, 0x0f}, // lower-right quarter
}};

// Why the sizes cannot be laid out in 8 x 8 blocks, or null when they can.
const char* LayoutFault(std::int32_t allX, std::int32_t allY, std::int32_t tipX, std::int32_t tipY) {
    if (allX <= 0 || allY <= 0) {
        return "storage size is not positive";
    }
    // TipIndex counts whole blocks per row. With a width of 12 it would count one, and the tips
    // (8, 0) and (0, 8) would both land on index 64.
    if (allX % QD_SCROLL::kBlock != 0 || allY % QD_SCROLL::kBlock != 0) {
        return "storage size is not a multiple of 8";
    }
    // Widened before multiplying, because a product such as 65536 x 65536 does not fit 32 bits. A
    // square map may reach 4096 x 4096 tips.
    if (std::int64_t{allX} * allY > QD_SCROLL::kMaxTips) {
        return "storage size is too large";
    }
    if (tipX <= 0 || tipY <= 0) {
        return "tip size is not positive";
    }
    return nullptr;
}

} // namespace

const QD_SCROLL_SHAPE& QD_ScrollHitShape(std::int32_t shape) noexcept {
    // The mask keeps the index inside the table for any argument; 16 reads row 0.
    return kHitShapes[static_cast<std::size_t>(shape) & 15u];
}

bool QD_SCROLL_TIP::IsSolidAt(std::int32_t offsetX, std::int32_t offsetY, std::int32_t tipWidth,
                              std::int32_t tipHeight) const noexcept {
    if (!Collides() || tipWidth < 1 || tipHeight < 1 || offsetX < 0 || offsetY < 0 || offsetX >= tipWidth ||
        offsetY >= tipHeight) {
        return false;
    }
    // Scales the pixel offset to eighths of the tip, in 64 bits so the product cannot overflow. In
    // a 32 x 32 tip of shape 4, the point (9, 20) gives column 2 and row 5; 0xe0 has the bit 0x20,
    // so it is solid. At x = 13 the column is 3, and the bit 0x10 is not set.
    const std::int64_t column = std::int64_t{offsetX} * 8 / tipWidth;
    const std::int64_t row = std::int64_t{offsetY} * 8 / tipHeight;
    return (QD_ScrollHitShape(Shape())[static_cast<std::size_t>(row)] & (0x80u >> column)) != 0;
}

QD_SCROLL::QD_SCROLL() {
    kind = KIND;
    // The banks are created once here and Clear only empties them, so the other methods
    // dereference them without a null check.
    for (auto& bank : banks) {
        bank = std::make_unique<QD_TEXTURE>();
    }
}

void QD_SCROLL::Clear() {
    tips.clear();
    tips.shrink_to_fit();
    for (auto& bank : banks) {
        bank->Clear();
    }
    SIZEX = SIZEY = ALLSIZEX = ALLSIZEY = 0;
    TIPSIZEX = TIPSIZEY = 32;
}

void QD_SCROLL::Load(const QD_NODE& node) {
    Clear();
    QD_MNG::Load(node);

    SIZEX = QD_ReadInt(node, "SIZEX", 0);
    SIZEY = QD_ReadInt(node, "SIZEY", 0);
    ALLSIZEX = QD_ReadInt(node, "ALLSIZEX", 0);
    ALLSIZEY = QD_ReadInt(node, "ALLSIZEY", 0);
    // A missing tip size reads as 0, not as the 32 of a new map, so the layout check below refuses
    // it.
    TIPSIZEX = QD_ReadInt(node, "TIPSIZEX", 0);
    TIPSIZEY = QD_ReadInt(node, "TIPSIZEY", 0);
    SPLITSIZE = QD_ReadInt(node, "SPLITSIZE", 0);
    GRID = QD_ReadBool(node, "GRID", false);
    if (SPLITSIZE < 16) {
        SPLITSIZE = 258;
    }
    // Comes before the layout check, so a map whose sizes are refused still has its banks loaded.
    for (std::int32_t b = 0; b < kBankCount; ++b) {
        banks[static_cast<std::size_t>(b)]->Load(*node.FindIndexedChild("BANK", b));
    }

    if (const char* fault = LayoutFault(ALLSIZEX, ALLSIZEY, TIPSIZEX, TIPSIZEY)) {
        char text[160];
        std::snprintf(text, sizeof text, "QD_SCROLL::Load(): %s (%d x %d tips of %d x %d pixels); the map is left empty",
                      fault, ALLSIZEX, ALLSIZEY, TIPSIZEX, TIPSIZEY);
        QD_LogArchive(hvn::LogKind::Error, text);
        SIZEX = SIZEY = ALLSIZEX = ALLSIZEY = 0;
        TIPSIZEX = TIPSIZEY = 32;
        return;
    }
    // Must follow the layout check: std::clamp needs an upper bound that is not below 0.
    SIZEX = std::clamp(SIZEX, 0, ALLSIZEX);
    SIZEY = std::clamp(SIZEY, 0, ALLSIZEY);

    const std::size_t count = static_cast<std::size_t>(ALLSIZEX) * static_cast<std::size_t>(ALLSIZEY);
    // Charged before the allocation, so a map the budget refuses never takes the memory. The banks
    // stay loaded in that case too.
    if (!ChargeLoad(count, sizeof(QD_SCROLL_TIP), "scroll map tips")) {
        SIZEX = SIZEY = ALLSIZEX = ALLSIZEY = 0;
        TIPSIZEX = TIPSIZEY = 32;
        return;
    }
    tips.assign(count, QD_SCROLL_TIP{});
    const std::size_t bytes = count * sizeof(QD_SCROLL_TIP);
    const QD_NODE_RECORD* data = node.Find("TIPDATA");
    const std::size_t stored = data != nullptr ? data->Size() : 0;
    // A missing record counts as length 0 and is reported in the same way.
    if (data == nullptr || stored != bytes) {
        // The report's wording is the one the player has always printed.
        DebugPrintf("\n%s(%d): ASSERT( %s )\n", "QD/qd_scroll", 111,
                    "s == AllSize.X * AllSize.Y * (int)sizeof(QD_SCROLL_TIP)");
    }
    // Copies no more than the buffer holds. A 64 x 64 buffer needs 16384 bytes; a record of 10000
    // fills the first 2500 tips in block order, and a longer record is cut off.
    if (stored > 0) {
        std::memcpy(tips.data(), data->Payload(), std::min(stored, bytes));
    }
}

void QD_SCROLL::Save(QD_NODE& node) const {
    QD_MNG::Save(node);
    node.WriteInt("SIZEX", SIZEX);
    node.WriteInt("SIZEY", SIZEY);
    node.WriteInt("ALLSIZEX", ALLSIZEX);
    node.WriteInt("ALLSIZEY", ALLSIZEY);
    node.WriteInt("TIPSIZEX", TIPSIZEX);
    node.WriteInt("TIPSIZEY", TIPSIZEY);
    node.WriteInt("SPLITSIZE", SPLITSIZE);
    node.WriteBool("GRID", GRID);
    for (std::int32_t b = 0; b < kBankCount; ++b) {
        banks[static_cast<std::size_t>(b)]->Save(*node.CreateIndexedChild("BANK", b));
    }
    // The buffer always matches the storage sizes (load and InitNew keep them together); write
    // what it holds so a hand-made map with a short buffer still saves consistent bytes.
    node.WriteArray("TIPDATA", tips.data(), static_cast<std::int32_t>(tips.size() * sizeof(QD_SCROLL_TIP)));
}

void QD_SCROLL::CollectFiles(QD_FILE_LIST& files) const {
    for (const auto& bank : banks) {
        bank->CollectFiles(files);
    }
}

void QD_SCROLL::Acquire() {
    for (auto& bank : banks) {
        bank->Acquire();
    }
}

void QD_SCROLL::Release() {
    for (auto& bank : banks) {
        bank->Release();
    }
}

bool QD_SCROLL::IsReady() {
    return std::all_of(banks.begin(), banks.end(), [](const auto& bank) { return bank->IsReady(); });
}

void QD_SCROLL::CollectPictures(std::vector<QD_PICTURE_SOURCE>& pictures) {
    for (const auto& bank : banks) {
        bank->CollectPending(pictures);
    }
}

void QD_SCROLL::Finish() {
    for (auto& bank : banks) {
        bank->Finish();
    }
}

// The range is that of the drawn map, but the index uses the storage width. With 20 tips drawn of
// 24 stored, tip (10, 9) lies in block 1 * 3 + 1 = 4, at index 4 * 64 + 1 * 8 + 2 = 266. The
// second check covers a buffer shorter than its sizes, which the public fields allow.
QD_SCROLL_TIP QD_SCROLL::GetTip(std::int32_t x, std::int32_t y) const noexcept {
    if (x < 0 || y < 0 || x >= SIZEX || y >= SIZEY) {
        return {};
    }
    const std::int64_t index = TipIndex(ALLSIZEX, x, y);
    return index < static_cast<std::int64_t>(tips.size()) ? tips[static_cast<std::size_t>(index)] : QD_SCROLL_TIP{};
}

bool QD_SCROLL::IsSolidAt(std::int32_t pixelX, std::int32_t pixelY) const noexcept {
    // Negative pixels are refused before dividing, because integer division rounds toward zero: -5
    // / 32 is 0 and would pick the first column.
    if (pixelX < 0 || pixelY < 0 || TIPSIZEX < 1 || TIPSIZEY < 1) {
        return false;
    }
    return GetTip(pixelX / TIPSIZEX, pixelY / TIPSIZEY).IsSolidAt(pixelX % TIPSIZEX, pixelY % TIPSIZEY, TIPSIZEX, TIPSIZEY);
}
