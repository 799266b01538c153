#pragma once
// QD_IMAGE_STORE: the pictures that the game's image references (QD_TEXTURE) decode, with the
// memory they hold added up against one bound, and shared where the data names one file twice.
//
// Sharing: references to the same archive file with the same colour key hold one decoded picture
// (the key is applied to the pixels, so a different key is a different picture). Built-in pictures
// carry their own bytes and are not shared; screen captures are shared by ZT_CAPTURE_IMAGES.
//
// Pixels: a picture keeps its pixels in main memory only where no texture is made of them (tools
// and tests without a texture subsystem, which read them). Where a texture is made, the pixels
// are dropped once it holds them: nothing in the player reads a picture's pixels again (the
// colour key is applied before, captures and sprites are drawn from the texture, collisions use
// boxes).
//
// Bound: pixels and textures held at once, 4 bytes a pixel each, charged when decoded and given
// back when the last reference lets go. A decode is handed what is left (half of it when a
// texture follows: pixels and texture both exist while it is made), so the codec refuses from the
// header a picture past it, before allocating. The refused picture is held empty, as one whose
// bytes do not decode: the game plays on without it and only the draw differs (the runner, which
// decodes no picture, plays the same game). The log names each refused file once.
//
// Failures: bytes that do not decode give an empty picture that is charged the pixels its decode
// was given (the work spent, counted against the bound like a held picture) and is shared by every
// reference to the file, whatever its colour key, while one holds it: a failing file is decoded
// once, not once a key or bank. The log names it once.
//
// Application thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <utility>

#include "framework/media/image.hpp"
#include "framework/media/image_format_types.hpp"
#include "framework/media/texture.hpp"

namespace hvn {
class IReader;
}

class QD_IMAGE_STORE;

// One decoded picture; gives back what it holds when the last holder lets go.
class QD_DECODED_IMAGE {
public:
    QD_DECODED_IMAGE(const QD_DECODED_IMAGE&) = delete;
    QD_DECODED_IMAGE& operator=(const QD_DECODED_IMAGE&) = delete;
    ~QD_DECODED_IMAGE();

    // The pixels, kept only without a texture; empty when the bytes did not decode or were refused.
    const hvn::Image* Pixels() const noexcept { return m_texture ? nullptr : &m_pixels; }
    // The texture, made where the engine has a texture subsystem; the null texture when empty.
    const hvn::Texture* Texture() const noexcept { return m_texture.get(); }
    std::int32_t Width() const noexcept { return m_width; }
    std::int32_t Height() const noexcept { return m_height; }
    bool IsEmpty() const noexcept { return m_width == 0 || m_height == 0; }
    // What this picture holds in the store's count.
    std::int64_t HeldBytes() const noexcept { return m_held; }

private:
    friend class QD_IMAGE_STORE;
    using KEY = std::pair<std::string, std::uint32_t>; // file name, colour key
    enum class SHARING { NONE, PICTURE, FAILURE };    // in which of the store's lists it is

    explicit QD_DECODED_IMAGE(QD_IMAGE_STORE& store) : m_store(store) {}
    void Charge(std::int64_t bytes) noexcept;

    QD_IMAGE_STORE& m_store;
    hvn::Image m_pixels;
    std::unique_ptr<hvn::Texture> m_texture;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int64_t m_held = 0;
    SHARING m_sharing = SHARING::NONE;
    KEY m_key;
};

class QD_IMAGE_STORE {
public:
    // 64 MiB of pixels and textures: the pictures' share of the player's 512 MB (docs/player.md,
    // "How the player's 512 MB are shared"). One picture of 4096 x 2048 (32 MiB and its texture)
    // still fits, 4096 x 4096 does not.
    static constexpr std::int64_t kLimitBytes = std::int64_t{64} << 20;

    // The process's store; never destroyed, so pictures may outlive any owner of theirs.
    static QD_IMAGE_STORE& Instance();

    // The picture of `bytes` with `colorKey` (0xAARRGGBB, 0 = none) keyed out. With `shared`,
    // the one already held for `name` and that key when there is one, or the failure held for
    // `name` whatever the key.
    std::shared_ptr<const QD_DECODED_IMAGE> Decode(const std::string& name, std::span<const std::uint8_t> bytes,
                                                   hvn::ImageFormat format, std::uint32_t colorKey, bool shared);
    // The picture file at `path` (a screen capture), without colour key and not shared.
    std::shared_ptr<const QD_DECODED_IMAGE> Load(const std::string& path);
    // The empty picture of a file of `bytes` that is not read at all, being past MaxFileBytes;
    // named once as a refused picture is.
    std::shared_ptr<const QD_DECODED_IMAGE> RefuseFile(const std::string& name, std::uint64_t bytes);

    // Pixels and textures held now, 4 bytes a pixel each.
    std::int64_t HeldBytes() const noexcept { return m_held; }
    std::int64_t LimitBytes() const noexcept { return m_limit; }
    // An archive's picture file larger than the largest picture's pixels (half the bound, the
    // other half for its texture: 32 MiB) is not read. Codecs that read a file whole also refuse
    // one past what their decode is handed, before reading it, as they refuse pixels.
    std::int64_t MaxFileBytes() const noexcept { return m_limit / 2; }
    // Pictures decoded so far, failed and refused ones included: the work a reference that finds
    // no shared picture costs.
    std::int64_t Decodes() const noexcept { return m_decodes; }
    // Tests try the bound on small pictures; the player keeps kLimitBytes.
    void SetLimitBytes(std::int64_t bytes) noexcept { m_limit = bytes; }

private:
    friend class QD_DECODED_IMAGE;

    QD_IMAGE_STORE() = default;
    // Decodes within what is left of the bound; `refused` when the picture did not fit. A refused
    // or failed file is logged once.
    std::shared_ptr<QD_DECODED_IMAGE> Make(hvn::IReader& reader, hvn::ImageFormat format, std::uint32_t colorKey,
                                           const std::string& name, bool& refused);
    void Forget(const QD_DECODED_IMAGE& picture);
    // Names a file refused for its size, `allowed` being what a file could have, once.
    void NameOversizedFile(const std::string& name, std::uint64_t bytes, std::uint64_t allowed);

    std::int64_t m_limit = kLimitBytes;
    std::int64_t m_held = 0;
    std::int64_t m_decodes = 0;
    std::map<QD_DECODED_IMAGE::KEY, std::weak_ptr<QD_DECODED_IMAGE>> m_shared;
    std::map<std::string, std::weak_ptr<QD_DECODED_IMAGE>> m_failed; // by file name
    std::set<std::string> m_refusedNamed; // refused and failed files already named in the log
};
