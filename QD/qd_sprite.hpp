#pragma once
// QD_SPRITE: a sprite sheet (asset kind 1): eight image banks, the patterns cut out of them with
// their collision boxes, and animations over the patterns. Characters, fonts and layouts draw its
// patterns; the runtime tests collisions with the patterns' active box lists. Nothing to link.
//
// Counts read from the data are bounded (see the k... limits): a damaged count cannot make the
// sheet allocate without end. Application thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "QD/qd_mng.hpp"
#include "QD/qd_sprite_pattern.hpp"
#include "QD/qd_texture.hpp"

class QD_SPRITE : public QD_MNG {
public:
    static constexpr std::int32_t KIND = QD_KIND_SPRITE;
    static constexpr std::int32_t kBankCount = 8;
    // Most patterns and animations a sheet reads, and frames an animation reads.
    static constexpr std::int32_t kMaxPatterns = 65536;
    static constexpr std::int32_t kMaxAnimations = 65536;
    static constexpr std::int32_t kMaxFrames = 65536;
    // Most divided cells of one sheet (16 bytes each). A pattern whose cells would pass it, or
    // the project's load budget, keeps its stored boxes as its active lists.
    static constexpr std::int64_t kMaxCells = std::int64_t{1} << 22;

    QD_SPRITE();
    ~QD_SPRITE() override;

    // Empties the patterns and animations and clears every bank.
    void Clear();

    void Load(const QD_NODE& node) override;
    void Save(QD_NODE& node) const override;
    void CollectFiles(QD_FILE_LIST& files) const override;
    void Acquire() override;
    void Release() override;
    // Asks the banks in order and stops at the first that is not ready.
    bool IsReady() override;
    // Finishes the banks, then computes every pattern's texture coordinates, unless they were
    // computed since the last Load or Clear with the banks' inverse sizes the same.
    void Finish() override;
    void CollectPictures(std::vector<QD_PICTURE_SOURCE>& pictures) override;
    // How many times Finish computed the coordinates.
    std::int64_t CoordinatePasses() const noexcept { return m_coordinatePasses; }

    QD_TEXTURE& Bank(std::int32_t index) noexcept { return *banks[static_cast<std::size_t>(index)]; }
    const QD_TEXTURE& Bank(std::int32_t index) const noexcept { return *banks[static_cast<std::size_t>(index)]; }

    bool BUILDIN = false;
    bool AutoDivide = true; // collisions use the divided boxes
    std::vector<QD_SPRITE_PATTERN> patterns;
    std::vector<QD_SPRITE_ANIM> animations;
    // Always eight; owned pointers, so that a const Save can bring the banks' sizes into range.
    std::array<std::unique_ptr<QD_TEXTURE>, kBankCount> banks;

private:
    // Fills the divided lists within the sheet's cell budget and picks the active lists.
    void DivideBoxes();

    // The banks' inverse sizes, bit for bit, the coordinates were last computed with.
    using BANK_INVERSES = std::array<std::uint32_t, 2 * kBankCount>;
    BANK_INVERSES BankInverses() const noexcept;

    // A sheet listed many times is finished once per entry; one computation serves them all.
    bool m_coordinatesValid = false;
    BANK_INVERSES m_coordinateInverses{};
    std::int64_t m_coordinatePasses = 0;
};
