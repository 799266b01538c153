// Arbitrary bytes as a sprite sheet's built-in picture: the first four are the colour key
// (0xAARRGGBB, little-endian), the rest the picture file. The reference is loaded from its node
// as the project stores it and made through the media protocol: the picture decodes (format from
// its header), the key is keyed out and the sizes are taken. After that no pixel has the key's
// colour, and the sizes are the picture's. Then the same bytes as an archive's file under several
// keys (SharedKeys).
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "QD/qd_image_store.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_texture.hpp"
#include "fuzz_engine.hpp"

namespace {

// The same bytes as a file of the archive that four banks name under keys of their own, made as a
// stage's pictures are: decoded ahead side by side, the file decoded once and its pixels kept for
// the keys after its first (QD_IMAGE_STORE's base), each key made from them. Each key's picture is
// of the file's size (and, where pixels are kept, the file's unkeyed pixels with that key's
// cleared), and once all are let go nothing is held.
void SharedKeys(std::span<const std::uint8_t> bytes, std::uint32_t key) {
    QD_IMAGE_STORE& store = QD_IMAGE_STORE::Instance();
    const std::int64_t held = store.HeldBytes();
    const std::uint32_t keys[] = {key, 0u, 0xFF000000u, key ^ 0x00FFFFFFu};
    QD_PICTURE_LIST pictures;
    for (const std::uint32_t k : keys) pictures.push_back({"sheet.png", bytes, hvn::ImageFormat::Unspecified, k, true});
    std::vector<std::shared_ptr<const QD_DECODED_IMAGE>> made;
    {
        const QD_IMAGE_STORE::AHEAD ahead(pictures);
        for (const QD_PICTURE_SOURCE& p : pictures) made.push_back(store.Decode(p.name, p.bytes, p.format, p.colorKey, true));
    }
    // The sizes are the file's under every key; where the engine keeps pixels rather than
    // textures, each key's are the unkeyed pixels with that key's cleared.
    const QD_DECODED_IMAGE& plain = *made[1];
    for (std::size_t i = 0; i < made.size(); ++i) {
        const QD_DECODED_IMAGE& picture = *made[i];
        if (picture.IsEmpty() != plain.IsEmpty() || picture.Width() != plain.Width() || picture.Height() != plain.Height()) {
            std::abort();
        }
        const hvn::Image* image = picture.Pixels();
        if (image == nullptr || plain.Pixels() == nullptr || image->isEmpty()) continue;
        const std::uint32_t k = keys[i];
        const hvn::Color keyed((k >> 16) & 0xFFu, (k >> 8) & 0xFFu, k & 0xFFu, k >> 24);
        const auto& from = plain.Pixels()->asArray();
        const auto& to = image->asArray();
        for (std::size_t at = 0; at < from.size(); ++at) {
            const bool cleared = k != 0 && from[at] == keyed;
            if (to[at] != (cleared ? hvn::Color(0, 0, 0, 0) : from[at])) std::abort();
        }
    }
    made.clear();
    if (store.HeldBytes() != held) std::abort();
}

} // namespace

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
    SharedKeys(std::span<const std::uint8_t>(data + 4, size - 4), key);
    return 0;
}
