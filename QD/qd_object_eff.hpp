#pragma once
// Drawing-effect settings of a character: raster waves along X or Y, a texture-coordinate scroll
// and an aspect change. The runtime builds one effect per enabled setting when the character
// spawns, over a grid of (divX + 1) x (divY + 1) vertices of its quad.
#include <cstdint>
#include <memory>

class QD_NODE;

class QD_OBJECT_EFF {
public:
    enum : std::int32_t { kRasX = 0, kRasY = 1, kUvScroll = 2, kAspect = 3 }; // INDEX
    // Most divisions of the grid along either side: a cell of a few pixels on the largest
    // patterns. Every object with effects holds grids of this size and draws one strip per row.
    static constexpr std::int32_t kMaxDivisions = 64;

    virtual ~QD_OBJECT_EFF() = default;

    // A new setting of the kind with its creation values; null for an unknown kind.
    static std::unique_ptr<QD_OBJECT_EFF> Create(std::int32_t index);

    // Copies INDEX, enabled and the kind's fields from a setting of the same kind (not the
    // division counts). Returns false and changes nothing for a source of another kind.
    virtual bool CopyFrom(const QD_OBJECT_EFF& source);
    // Reads "INDEX", "ENABLED" and the kind's keys (absent: 0).
    virtual void Load(const QD_NODE& node);
    // Writes "INDEX", "ENABLED" and the kind's keys in order.
    virtual void Save(QD_NODE& node) const;

    bool enabled = true;
    std::int32_t INDEX = 0;
    std::int32_t divX = 0; // the owner's EFFDIVX, set when the owner loads; at most kMaxDivisions
    std::int32_t divY = 0;

protected:
    explicit QD_OBJECT_EFF(std::int32_t index) : INDEX(index) {}

    // The kind's integer fields in stored order, with their keys.
    virtual std::int32_t FieldCount() const noexcept = 0;
    virtual const char* Key(std::int32_t i) const noexcept = 0;
    virtual std::int32_t& Field(std::int32_t i) noexcept = 0;
    std::int32_t FieldValue(std::int32_t i) const noexcept { return const_cast<QD_OBJECT_EFF*>(this)->Field(i); }
};

// The raster waves: PARAM00 amplitude (pixels), PARAM01 wave length (pixels), PARAM02 phase step
// (hundredths of a degree per frame).
class QD_OBJECT_RAS : public QD_OBJECT_EFF {
public:
    std::int32_t DIR = 0;  // the phase follows 0 the row, 1 the column
    std::int32_t MODE = 0; // moves 0 the positions, 1 the texture coordinates
    std::int32_t PARAM[3] = {100, 100, 100};

protected:
    using QD_OBJECT_EFF::QD_OBJECT_EFF;
    std::int32_t FieldCount() const noexcept override { return 5; }
    const char* Key(std::int32_t i) const noexcept override;
    std::int32_t& Field(std::int32_t i) noexcept override;
};

class QD_OBJECT_RASX : public QD_OBJECT_RAS {
public:
    QD_OBJECT_RASX() : QD_OBJECT_RAS(kRasX) {}
};

class QD_OBJECT_RASY : public QD_OBJECT_RAS {
public:
    QD_OBJECT_RASY() : QD_OBJECT_RAS(kRasY) {}
};

// PARAM00, PARAM01 initial U, V offsets (texture pixels); PARAM02, PARAM03 their speeds
// (hundredths of a pixel per frame).
class QD_OBJECT_UVSCR : public QD_OBJECT_EFF {
public:
    QD_OBJECT_UVSCR() : QD_OBJECT_EFF(kUvScroll) {}
    std::int32_t PARAM[4] = {};

protected:
    std::int32_t FieldCount() const noexcept override { return 4; }
    const char* Key(std::int32_t i) const noexcept override;
    std::int32_t& Field(std::int32_t i) noexcept override { return PARAM[i]; }
};

// PARAM00, PARAM01 horizontal and vertical scale, percent.
class QD_OBJECT_ASPECT : public QD_OBJECT_EFF {
public:
    QD_OBJECT_ASPECT() : QD_OBJECT_EFF(kAspect) {}
    std::int32_t PARAM[2] = {100, 100};

protected:
    std::int32_t FieldCount() const noexcept override { return 2; }
    const char* Key(std::int32_t i) const noexcept override;
    std::int32_t& Field(std::int32_t i) noexcept override { return PARAM[i]; }
};
