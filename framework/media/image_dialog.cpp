/*
 * The open calls run the file dialog with the image filters and construct the result straight from
 * the chosen path, so a cancelled dialog ends in a default-constructed object.
 * Image::saveWithDialog builds on SaveImage and passes the chosen path to save.
 */
#include "framework/media/image_dialog.hpp"

#include "framework/core/api/logger.hpp"

namespace hvn::Dialog {

Image OpenImage(const String& defaultPath, const String& title) {
    const Optional<FilePath> path = OpenFile(detail::ImageOpenFilters(), defaultPath, title);
    return path ? Image(*path) : Image();
}

Texture OpenTexture(const String& defaultPath, const String& title) {
    return OpenTexture(TextureDesc::Unmipped, defaultPath, title);
}

Texture OpenTexture(TextureDesc desc, const String& defaultPath, const String& title) {
    const Optional<FilePath> path = OpenFile(detail::ImageOpenFilters(), defaultPath, title);
    return path ? Texture(*path, desc) : Texture();
}

Optional<FilePath> SaveImage(const String& defaultPath, const String& title) {
    return SaveFile(detail::ImageSaveFilters(), defaultPath, title);
}

} // namespace hvn::Dialog

namespace hvn {

bool Image::saveWithDialog() const {
    // Tested before the dialog opens, so nobody picks a name for nothing.
    if (isEmpty()) {
        Logger.write(LogKind::Fail, U"Image::saveWithDialog(): Image is empty");
        return false;
    }
    const Optional<FilePath> path = Dialog::SaveImage();
    // Cancelling gives false, the same result as a failed save.
    return path && save(*path, ImageFormat::Unspecified);
}

} // namespace hvn
