#pragma once
// File dialogs that open an image or a texture, or choose where to save an image.
#include "framework/core/api/dialog.hpp"
#include "framework/media/image.hpp"
#include "framework/media/texture.hpp"

namespace hvn::Dialog {

// The chosen picture; an empty image when nothing was chosen (or it does not decode).
Image OpenImage(const String& defaultPath = {}, const String& title = {});
// The chosen picture as a texture; the null texture when nothing was chosen.
Texture OpenTexture(const String& defaultPath = {}, const String& title = {});
Texture OpenTexture(TextureDesc desc, const String& defaultPath = {}, const String& title = {});
Optional<FilePath> SaveImage(const String& defaultPath = {}, const String& title = {});

} // namespace hvn::Dialog
