/*
 * Each create call ends in Make, which hands out an ID and records the size in m_textures; getSize
 * and release work from that map alone. Fills, clears and resolves touch nothing, so a kept copy
 * stays as it was at creation. The map and the ID counter have no lock, so calls from several
 * threads need one outside.
 */
#pragma once
// Textures without a GPU: IDs with the sizes they were made with; nothing is uploaded, drawn or
// read back. With `keepPixels`, each keeps a copy of its pixels in main memory, as a driver may:
// what a picture's texture holds is then on the heap, beside whatever else the store keeps.
#include <unordered_map>
#include <utility>

#include "framework/core/interfaces/texture.hpp"
#include "framework/media/texture_format.hpp"

namespace hvn::test {

class FakeTextures final : public IHalvernTexture {
public:
    explicit FakeTextures(bool keepPixels = false) : m_keepPixels(keepPixels) {}

    void init() override {}
    uint32 create(const Image& image, TextureDesc) override { return Make(image.size(), &image); }
    // The mip levels are dropped: the base image alone gives the size and any kept copy.
    uint32 createMipped(const Image& image, const Array<Image>&, TextureDesc) override {
        return Make(image.size(), &image);
    }
    uint32 createDynamicFilled(const Point& size, const ColorF&, const TextureFormat&, TextureDesc) override {
        return Make(size);
    }
    // The initial data is ignored; with keepPixels a plain Image of that size is held instead.
    uint32 createDynamic(const Point& size, const void*, uint32, const TextureFormat&, TextureDesc) override {
        return Make(size);
    }
    uint32 createRT(const Grid<Float4>& grid) override { return Make(GridSize(grid)); }
    uint32 createRT(const Grid<Float2>& grid) override { return Make(GridSize(grid)); }
    uint32 createRT(const Grid<float>& grid) override { return Make(GridSize(grid)); }
    uint32 createRT(const Image& image) override { return Make(image.size(), &image); }
    uint32 createRT(const Point& size, const TextureFormat&) override { return Make(size); }
    uint32 createMSRT(const Point& size, const TextureFormat&) override { return Make(size); }
    // Erasing the entry also destroys its kept pixels; an unknown ID is a no-op.
    void release(uint32 id) override { m_textures.erase(id); }
    // An unknown or released ID gives 16 x 16 rather than a failure, so that size does not prove a
    // texture exists.
    Point getSize(uint32 id) override {
        const auto found = m_textures.find(id);
        return found != m_textures.end() ? found->second.size : Point(16, 16);
    }
    TextureDesc getDesc(uint32) override { return TextureDesc::Unmipped; }
    TextureFormat getFormat(uint32) override { return TextureFormatValue::R8G8B8A8_Unorm; }
    void clearRT(uint32, const ColorF&) override {}
    // The caller's grid is left as passed, neither resized nor filled.
    void readRT(uint32, Grid<Float4>&) override {}
    void readRT(uint32, Grid<Float2>&) override {}
    void readRT(uint32, Grid<float>&) override {}
    void readRT(uint32, Image&) override {}
    void resolveMSRT(uint32) override {}
    // Success is reported even for an ID that was never made.
    bool fill(uint32, const void*, uint32, bool) override { return true; }
    bool fill(uint32, const ColorF&, bool) override { return true; }
    bool fillRegion(uint32, const void*, uint32, const Rect&, bool) override { return true; }
    bool fillRegion(uint32, const ColorF&, const Rect&) override { return true; }

private:
    struct HELD {
        Point size;
        Image pixels; // kept only with keepPixels
    };
    template <class T>
    static Point GridSize(const Grid<T>& grid) {
        return {static_cast<int32>(grid.width()), static_cast<int32>(grid.height())};
    }
    // The counter rises before use, so the first ID is 1, and released IDs are not handed out
    // again: after 1 is released the next is still 2.
    uint32 Make(const Point& size, const Image* image = nullptr) {
        HELD held{size, {}};
        // Without a source image one of the same size is made, so render targets take up memory
        // too.
        if (m_keepPixels) held.pixels = image != nullptr ? *image : Image(size);
        m_textures.emplace(++m_last, std::move(held));
        return m_last;
    }

    const bool m_keepPixels;
    uint32 m_last = 0;
    std::unordered_map<uint32, HELD> m_textures;
};

} // namespace hvn::test
