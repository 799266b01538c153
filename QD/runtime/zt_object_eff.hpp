#pragma once
// ZT_OBJECT_EFF: a drawing effect of a runtime object, owned by the object's effect list. An
// object with effects is drawn as a grid of (DivX + 1) x (DivY + 1) vertices over its pattern: the
// first effect of the list is a plain one whose grid is the base (the pattern's quad cut bilinearly),
// and each kind fills its own grid with offsets (raster waves, texture scroll) or with absolute
// positions (aspect). The script's DRAW "Effect" changes the kinds' parameter copies.
// Application thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "QD/runtime/zt_vertex.hpp"

class QD_OBJECT;
class QD_OBJECT_EFF;
class ZT_DEVICE;
struct ZT_OBJECT;
struct ZT_SPRITE_PARAM;

class ZT_OBJECT_EFF {
public:
    ZT_OBJECT_EFF() = default;
    ZT_OBJECT_EFF(const ZT_OBJECT_EFF&) = delete;
    ZT_OBJECT_EFF& operator=(const ZT_OBJECT_EFF&) = delete;
    virtual ~ZT_OBJECT_EFF() = default;

    // The kind object of a setting (0 raster X, 1 raster Y, 2 UV scroll, 3 aspect), initialised;
    // null for any other kind.
    static std::unique_ptr<ZT_OBJECT_EFF> Create(const QD_OBJECT_EFF& settings);
    // The object's effects: a plain base grid from the first enabled setting, then one kind object
    // per enabled setting in order; none without an enabled setting.
    static std::vector<std::unique_ptr<ZT_OBJECT_EFF>> CreateAll(const QD_OBJECT& def);
    // The vertices of the grids CreateAll would make, counted without making them.
    static std::int64_t GridVertices(const QD_OBJECT& def) noexcept;

    // Takes the settings, sets active and makes the grid. Divisions below 1 count as 1, above
    // QD_OBJECT_EFF::kMaxDivisions as that.
    virtual void Init(const QD_OBJECT_EFF& settings);
    // One step of the effect.
    virtual void Update(ZT_OBJECT& /*object*/) {}
    // Fills the grid for this frame's request; the base fills positions and texture coordinates.
    virtual void Apply(ZT_SPRITE_PARAM& request);
    virtual bool IsAspect() const noexcept { return false; }

    ZT_VERTEX& At(std::int32_t row, std::int32_t col) noexcept { return grid[Index(row, col)]; }
    const ZT_VERTEX& At(std::int32_t row, std::int32_t col) const noexcept { return grid[Index(row, col)]; }

    const QD_OBJECT_EFF* settings = nullptr;
    bool active = false;
    std::int32_t kind = 0;
    std::int32_t divX = 1;
    std::int32_t divY = 1;
    std::vector<ZT_VERTEX> grid; // row by row
    // The kind's parameters as the script's DRAW "Effect" tweens them, from the settings at Init.
    std::array<float, 4> scriptParams{};

protected:
    // The vertices of a setting's grid.
    static std::size_t GridSize(const QD_OBJECT_EFF& settings) noexcept;
    std::size_t Index(std::int32_t row, std::int32_t col) const noexcept {
        return static_cast<std::size_t>(row) * (static_cast<std::size_t>(divX) + 1) + static_cast<std::size_t>(col);
    }
    // The grid from a quad (top-left, bottom-left, top-right, bottom-right) by the bilinear rule;
    // texture coordinates only when withUv.
    void FillFromQuad(const ZT_VERTEX quad[4], bool withUv);
    // Every offset of the grid zeroed.
    void ZeroGrid();
};

// Raster waves: a sine offset per row (direction 0) or column (1), moving the vertices (method 0)
// or the texture coordinates (1), along x (ZT_OBJECT_RASX) or y (ZT_OBJECT_RASY).
class ZT_OBJECT_RAS : public ZT_OBJECT_EFF {
public:
    explicit ZT_OBJECT_RAS(bool alongY) : m_alongY(alongY) {}
    void Init(const QD_OBJECT_EFF& settings) override;
    void Update(ZT_OBJECT& object) override;
    void Apply(ZT_SPRITE_PARAM& request) override;

    float amplitudeNow = 0.0f, cycleNow = 0.0f, phaseStep = 0.0f;
    float Phase = 0.0f;
    std::int32_t direction = 0;
    std::int32_t method = 0;

private:
    bool m_alongY;
};

// Texture-coordinate scroll by a position plus a running scroll, in texture pixels.
class ZT_OBJECT_UVSCR : public ZT_OBJECT_EFF {
public:
    void Init(const QD_OBJECT_EFF& settings) override;
    void Update(ZT_OBJECT& object) override;
    void Apply(ZT_SPRITE_PARAM& request) override;

    float posUNow = 0.0f, posVNow = 0.0f, speedUNow = 0.0f, speedVNow = 0.0f;
    float ScrollU = 0.0f, ScrollV = 0.0f;
};

// The pattern scaled about its pivot, percent horizontally and vertically.
class ZT_OBJECT_ASPECT : public ZT_OBJECT_EFF {
public:
    void Init(const QD_OBJECT_EFF& settings) override;
    void Update(ZT_OBJECT& object) override;
    void Apply(ZT_SPRITE_PARAM& request) override;
    bool IsAspect() const noexcept override { return true; }

    float factorX = 0.0f, factorY = 0.0f;
};

// Draws the object's grid: every effect's Apply, then one triangle strip per row of the base grid,
// positions replaced by the last aspect effect's and offsets added by the other kinds.
void ZT_DrawEffectGrid(ZT_DEVICE& device, ZT_OBJECT& object, ZT_SPRITE_PARAM& request);
