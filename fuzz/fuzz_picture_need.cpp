// Arbitrary bytes as one picture file of a game, counted as the whole game's need counts it and
// decoded as its texture decodes it (the codec its name's extension picks, the first byte choosing
// the name): the need never counts more than the decode takes (the pixels it is given, or would
// be given past the limit), and a file the decode never charges counts nothing.
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "QD/qd_texture.hpp"
#include "framework/core/io/byte_array.hpp"
#include "framework/media/image_format.hpp"
#include "fuzz_image_decode.hpp"
#include "shell/zt_game_need.hpp"

namespace {

[[noreturn]] void Fail(const char* what, long long counted, long long taken) {
    std::fprintf(stderr, "==fuzz== %s: the need counts %lld bytes, the decode takes %lld\n", what, counted, taken);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const hvn::CImageFormat& pictures = *[] {
        auto* registry = new hvn::CImageFormat; // for the run's length
        registry->init();
        return registry;
    }();
    if (size < 1) return 0;
    // The extensions the codecs know, and a name with none (its first bytes pick the codec).
    static const char* const names[] = {"a.png", "a.jpg", "a.jpeg", "a.gif", "a.bmp", "a.ppm",
                                        "a.pgm", "a.tga", "a.webp", "a.bin"};
    const std::string name = names[data[0] % std::size(names)];
    const std::span<const std::uint8_t> file(data + 1, size - 1);

    std::int64_t counted = 0;
    const bool known = ZT_PictureNeed(pictures, name, file, counted);

    hvn::ImageDecodeLimit limit{.maxBytes = kFuzzPictureBytes};
    hvn::Image image;
    hvn::ReaderView reader(file.data(), file.size());
    fuzz_player::WithPlayerLimits(kFuzzHeldBytes, [&] {
        image = pictures.decode(reader, QD_TEXTURE::FormatOfFile(&pictures, name), limit);
    });
    // What the decode was given for its pixels (kept even when the data then failed), or what a
    // refusal for the limit would have given.
    const auto taken = static_cast<std::int64_t>(limit.refused && !limit.refusedData ? limit.neededBytes
                                                                                      : limit.admittedBytes);
    if (!image.isEmpty() && static_cast<std::int64_t>(image.size_bytes()) != taken) {
        Fail("a decoded picture of another size than it was given", counted, taken);
    }
    if (known && counted > taken) Fail("the need counts more than the decode takes", counted, taken);
    return 0;
}
