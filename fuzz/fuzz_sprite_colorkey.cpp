// Arbitrary bytes as a sprite sheet's built-in picture: the first four are the colour key
// (0xAARRGGBB, little-endian), the rest the picture file. The reference is loaded from its node
// as the project stores it and made through the media protocol: the picture decodes (format from
// its header), the key is keyed out and the sizes are taken. After that no pixel has the key's
// colour, and the sizes are the picture's.
#include <cstdlib>

#include "QD/qd_node.hpp"
#include "QD/qd_texture.hpp"
#include "fuzz_engine.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzEngine engine;
    if (size < 4) {
        return 0;
    }
    const std::uint32_t key = data[0] | (std::uint32_t{data[1]} << 8) | (std::uint32_t{data[2]} << 16) |
                              (std::uint32_t{data[3]} << 24);
    QD_NODE node;
    node.WriteString("IMAGENAME", "sheet.png");
    node.WriteInt("COLORKEY", static_cast<std::int32_t>(key));
    node.WriteBool("BUILDIN", true);
    node.WriteInt("MEMORYSIZE", static_cast<std::int32_t>(size - 4));
    node.WriteArray("MEMORY", data + 4, static_cast<std::int32_t>(size - 4));
    QD_TEXTURE texture;
    texture.Load(node);
    texture.Acquire();
    if (!texture.IsReady()) {
        std::abort(); // a built-in picture is ready at once
    }
    texture.Finish();
    const hvn::Image* image = texture.GetImage();
    if (image != nullptr && !image->isEmpty()) {
        if (texture.SIZEX != static_cast<float>(image->width()) || texture.SIZEY != static_cast<float>(image->height())) {
            std::abort();
        }
        const hvn::Color keyed((key >> 16) & 0xFFu, (key >> 8) & 0xFFu, key & 0xFFu, key >> 24);
        for (const hvn::Color& pixel : image->asArray()) {
            if (key != 0 && keyed != hvn::Color(0, 0, 0, 0) && pixel == keyed) {
                std::abort();
            }
        }
    }
    texture.Release();
    return 0;
}
