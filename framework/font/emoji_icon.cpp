#include "framework/font/emoji_icon.hpp"

#include "framework/core/engine.hpp"
#include "framework/core/interfaces/font.hpp"

namespace hvn {
namespace {

IHalvernFont* Fonts() { return HalvernEngine::instance ? HalvernEngine::instance->getFont() : nullptr; }

} // namespace

Image Emoji::CreateImage(StringView codePoints) {
    IHalvernFont* fonts = Fonts();
    return fonts ? fonts->createColorEmojiImage(codePoints) : Image();
}

Image Emoji::CreateSilhouetteImage(StringView codePoints) {
    IHalvernFont* fonts = Fonts();
    return fonts ? fonts->createColorEmojiSilhouetteImage(codePoints) : Image();
}

Image Icon::CreateImage(uint32 code, int32 size) {
    IHalvernFont* fonts = Fonts();
    return fonts ? fonts->createIconImage(code, size) : Image();
}

} // namespace hvn
