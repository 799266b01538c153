#pragma once
// QD_TEXTURE: an asset's reference to one image: sprite-sheet and scroll-map banks, model texture
// slots, the runtime's capture pictures. Not an asset of its own: the holder stores it in a child
// node and drives it through its own media protocol (Acquire, IsReady until true, Finish, Release).
//
// The image is either a file of the archive (IMAGENAME, fetched on the first acquire) or built in:
// the file's bytes travel in the project data (BUILDIN, MEMORYSIZE, MEMORY). Finish decodes the
// bytes into an image, keys out the colour key, takes the image's size and, while the engine has
// a texture subsystem, makes the GPU texture of it. The decoded images are charged to the memory
// ledger and shared (QD_IMAGE_STORE): references to the same file with the same colour key hold
// one image, and an image the ledger has no room for is held empty, as one that does not decode.
//
// Built-in bytes are kept as long as the reference holds them (until Clear or Load), so an image
// can be made again after its last release and a later Save still writes them. An external
// image's bytes live from the first acquire until its image is made: Finish lets them go, keeping
// the reference, and an acquire after the last release reads the file again. Nothing decodes an
// external image's bytes a second time while its image is held (a texture outlives a change of
// screen mode: the device and its context are made once).
//
// Application thread only.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "QD/qd_image_store.hpp"
#include "QD/qd_media.hpp"
#include "QD/qd_mng.hpp"
#include "framework/core/interfaces/image_format.hpp"
#include "framework/media/image.hpp"
#include "framework/media/texture.hpp"

class QD_NODE;

class QD_TEXTURE {
public:
    // Keyed out by a new reference: opaque black.
    static constexpr std::uint32_t kDefaultColorKey = 0xFF000000u;
    // Stored sizes outside [1, kMaxSide] are saved as 0.
    static constexpr float kMaxSide = 8192.0f;

    QD_TEXTURE() = default;
    QD_TEXTURE(const QD_TEXTURE&) = delete;
    QD_TEXTURE& operator=(const QD_TEXTURE&) = delete;
    ~QD_TEXTURE();

    // Deletes the image, drops the bytes (MEMORYSIZE 0), empties the name and the load count,
    // zeroes both sizes and BUILDIN. The colour key and the inverse sizes stay.
    void Clear();
    // Clear, then the keys. Only a built-in reference reads MEMORY: at most MEMORYSIZE bytes, and
    // no more than the record holds.
    void Load(const QD_NODE& node);
    // Writes SIZEX, SIZEY, IMAGENAME, COLORKEY, BUILDIN, MEMORYSIZE and, for a built-in reference
    // holding bytes, MEMORY. A size outside [1, 8192] is set to 0 first, here too.
    void Save(QD_NODE& node);
    // Appends the name of an external image.
    void CollectFiles(QD_FILE_LIST& files) const;

    // Media protocol; all four do nothing for a reference without a name.
    void Acquire();
    bool IsReady();
    // Makes the image from the bytes when there is none yet, then lets an external file's bytes
    // go; an archive file past the image store's kMaxFileBytes, which the acquire did not read,
    // makes an empty image, named once.
    void Finish();
    // Appends the picture Finish would decode now (bytes held, no image yet), for a decode ahead.
    void CollectPending(QD_PICTURE_LIST& pictures) const;
    void Release();

    // Decodes the bytes into the image, keys out the colour key and takes the image's size; an
    // external image already held with the same name and key is shared instead. Without bytes it
    // logs "TEXTURE ERROR" followed by the name and makes nothing.
    void CreateImage();
    // The saved screen capture "capture/cap%03d.png" as the image; the caller clears first.
    void LoadCapture(std::int32_t captureId);
    // "capture/cap" + the number in at least three digits + ".png".
    static std::string CapturePath(std::int32_t captureId);
    // The codec an archive file's picture is decoded with: its name's extension's, else
    // Unspecified (its first bytes then pick one). The whole game's need picks it the same way.
    static hvn::ImageFormat FormatOfFile(const hvn::IHalvernImageFormat* registry, const std::string& name);

    // Makes this a built-in reference carrying the file's bytes.
    void Embed(std::span<const std::uint8_t> bytes);

    // Whether an image is made (Finish, LoadCapture), empty or not; false after the last release.
    bool HasImage() const noexcept { return m_image != nullptr; }
    // Whether the image made has pixels: false for bytes that did not decode or were refused.
    bool IsDecoded() const noexcept { return m_image != nullptr && !m_image->IsEmpty(); }
    // Whether the memory limit left its picture out: its file's bytes were refused, or its
    // decode was. Such a picture is not drawn at all.
    bool IsRefused() const noexcept { return m_image != nullptr ? m_image->Refused() : m_media.Refused(); }
    // The decoded pixels, kept only where no texture is made of them (see QD_IMAGE_STORE); null
    // before Finish and after the last release. Empty when the bytes did not decode.
    const hvn::Image* GetImage() const noexcept { return m_image ? m_image->Pixels() : nullptr; }
    // The image's texture, made with the image; null without one or without a texture subsystem.
    // The null texture when the image is empty.
    const hvn::Texture* GetTexture() const noexcept { return m_image ? m_image->Texture() : nullptr; }
    // The decoded image, shared with the references to the same file and colour key.
    const std::shared_ptr<const QD_DECODED_IMAGE>& Decoded() const noexcept { return m_image; }
    // The image's bytes held now: built-in bytes, or the external file's from its arrival until
    // its image is made.
    std::span<const std::uint8_t> Bytes() const noexcept;
    std::int32_t LoadCount() const noexcept { return m_loadCount; }
    // The pending archive read, -1 when none is pending.
    std::int32_t Request() const noexcept { return m_media.Request(); }

    std::string IMAGENAME; // code page 932 bytes; empty = no image
    // Decoding hint: the registry's format for the name's extension, set by the first acquire of
    // an external image; Unspecified lets the decoder detect it.
    hvn::ImageFormat format = hvn::ImageFormat::Unspecified;
    std::uint32_t COLORKEY = kDefaultColorKey; // 0xAARRGGBB; 0 = no keying
    float SIZEX = 0.0f;                        // pixels; the image's once made
    float SIZEY = 0.0f;
    float invSizeX = 0.0f; // 1 / SIZEX once known, else 0
    float invSizeY = 0.0f;
    // Built in: the stored byte count. External: the archive's size of the file at the last acquire.
    std::int32_t MEMORYSIZE = 0;
    bool BUILDIN = false;

private:
    void DropMedia();
    // The image with its size and the inverses.
    void TakeImage(std::shared_ptr<const QD_DECODED_IMAGE> image);
    void UpdateInverses();

    std::vector<std::uint8_t> m_embedded; // built-in bytes
    QD_MEDIA m_media;                     // external file
    std::shared_ptr<const QD_DECODED_IMAGE> m_image;
    std::int32_t m_loadCount = 0;
    bool m_oversized = false; // the archive's file, past the store's kMaxFileBytes, was not read
};
