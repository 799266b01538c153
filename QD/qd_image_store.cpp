#include "QD/qd_image_store.hpp"

#include <algorithm>

#include "framework/core/api/logger.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/io/binary_reader.hpp"
#include "framework/core/io/byte_array.hpp"
#include "framework/core/text/format_placeholders.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/media/image_format.hpp"

namespace {

// Every pixel equal to the key (0xAARRGGBB) in all four channels becomes transparent black; a
// zero key keys out nothing.
void ApplyColorKey(hvn::Image& image, std::uint32_t argb) {
    if (argb == 0 || image.isEmpty()) {
        return;
    }
    const hvn::Color key((argb >> 16) & 0xFFu, (argb >> 8) & 0xFFu, argb & 0xFFu, (argb >> 24) & 0xFFu);
    image.forEachPixel([&key](hvn::Color& pixel) {
        if (pixel == key) {
            pixel = hvn::Color(0, 0, 0, 0);
        }
    });
}

bool MakesTextures() {
    return hvn::HalvernEngine::instance != nullptr && hvn::HalvernEngine::instance->getTexture() != nullptr;
}

// The picture's file name for the log (project texts are code page 932).
hvn::String Shown(const std::string& name) {
    return name.empty() ? hvn::String(U"A built-in picture") : hvn::Unicode::FromCodePage(name, "CP932");
}

std::int64_t MiB(std::uint64_t bytes) { return static_cast<std::int64_t>((bytes + (1u << 20) - 1) >> 20); }

// The picture `list` holds for `key` while someone holds it; null otherwise.
template <class LIST, class KEY>
std::shared_ptr<QD_DECODED_IMAGE> HeldIn(const LIST& list, const KEY& key) {
    const auto it = list.find(key);
    return it != list.end() ? it->second.lock() : nullptr;
}

} // namespace

QD_DECODED_IMAGE::~QD_DECODED_IMAGE() {
    Charge(-m_held);
    m_store.Forget(*this);
}

void QD_DECODED_IMAGE::Charge(std::int64_t bytes) noexcept {
    m_held += bytes;
    m_store.m_held += bytes;
}

QD_IMAGE_STORE& QD_IMAGE_STORE::Instance() {
    static QD_IMAGE_STORE* store = new QD_IMAGE_STORE;
    return *store;
}

std::shared_ptr<const QD_DECODED_IMAGE> QD_IMAGE_STORE::Decode(const std::string& name,
                                                               std::span<const std::uint8_t> bytes,
                                                               hvn::ImageFormat format, std::uint32_t colorKey,
                                                               bool shared) {
    QD_DECODED_IMAGE::KEY key{name, colorKey};
    if (shared) {
        if (std::shared_ptr<QD_DECODED_IMAGE> held = HeldIn(m_shared, key)) {
            return held;
        }
        if (std::shared_ptr<QD_DECODED_IMAGE> failed = HeldIn(m_failed, name)) {
            return failed;
        }
    }
    // Read in place: a copy would hold the file twice.
    hvn::ReaderView reader(bytes.data(), bytes.size());
    bool refused = false;
    std::shared_ptr<QD_DECODED_IMAGE> picture = Make(reader, format, colorKey, name, refused);
    // A refused picture is not kept for others: the next reference tries again, and may fit.
    if (shared && !refused) {
        picture->m_key = key;
        if (picture->IsEmpty()) {
            picture->m_sharing = QD_DECODED_IMAGE::SHARING::FAILURE;
            m_failed[name] = picture;
        } else {
            picture->m_sharing = QD_DECODED_IMAGE::SHARING::PICTURE;
            m_shared[std::move(key)] = picture;
        }
    }
    return picture;
}

std::shared_ptr<const QD_DECODED_IMAGE> QD_IMAGE_STORE::Load(const std::string& path) {
    const hvn::FilePath file = hvn::Unicode::FromUTF8(path);
    hvn::BinaryReader reader;
    reader.open(file);
    const hvn::IHalvernImageFormat* registry = hvn::detail::GetImageFormatRegistry();
    const hvn::ImageFormat format =
        registry != nullptr ? registry->getFormatFromReader(reader, file) : hvn::ImageFormat::Unspecified;
    if (format == hvn::ImageFormat::Unspecified) {
        return std::shared_ptr<QD_DECODED_IMAGE>(new QD_DECODED_IMAGE(*this));
    }
    bool refused = false;
    return Make(reader, format, 0, path, refused);
}

std::shared_ptr<QD_DECODED_IMAGE> QD_IMAGE_STORE::Make(hvn::IReader& reader, hvn::ImageFormat format,
                                                       std::uint32_t colorKey, const std::string& name,
                                                       bool& refused) {
    std::shared_ptr<QD_DECODED_IMAGE> picture(new QD_DECODED_IMAGE(*this));
    const hvn::IHalvernImageFormat* registry = hvn::detail::GetImageFormatRegistry();
    if (registry == nullptr) {
        return picture; // no decoding here (the headless runner): an empty picture
    }
    ++m_decodes;
    // The pixels and their texture exist together while the texture is made.
    const bool textured = MakesTextures();
    const std::int64_t copies = textured ? 2 : 1;
    hvn::ImageDecodeLimit limit{static_cast<std::uint64_t>(std::max<std::int64_t>(m_limit - m_held, 0) / copies)};
    hvn::Image image = registry->decode(reader, format, limit);
    if (image.isEmpty() && !limit.refused) {
        // The codec said why; the work it was given is spent all the same.
        picture->Charge(static_cast<std::int64_t>(limit.admittedBytes));
        if (m_refusedNamed.insert(name).second) {
            hvn::Logger.write(hvn::LogKind::Warning,
                              hvn::FormatPlaceholders(U"{} is not shown: it does not decode", Shown(name)));
        }
        return picture;
    }
    if (limit.refused) {
        refused = true;
        if (limit.refusedData) {
            NameOversizedFile(name, limit.neededBytes, limit.maxBytes);
        } else if (m_refusedNamed.insert(name).second) {
            const std::uint64_t needed = limit.neededBytes * static_cast<std::uint64_t>(copies);
            hvn::Logger.write(hvn::LogKind::Warning,
                              hvn::FormatPlaceholders(U"{} is not shown: its {} MiB of pixels and texture would take "
                                                      U"the decoded images past their bound of {} MiB",
                                                      Shown(name), MiB(needed),
                                                      MiB(static_cast<std::uint64_t>(m_limit))));
        }
        return picture;
    }
    ApplyColorKey(image, colorKey);
    const auto bytes = static_cast<std::int64_t>(image.size_bytes());
    picture->m_width = image.width();
    picture->m_height = image.height();
    picture->Charge(bytes); // the pixels, or the texture once it holds them
    if (textured) {
        picture->m_texture = std::make_unique<hvn::Texture>(image, hvn::TextureDesc::Unmipped);
    } else {
        picture->m_pixels = std::move(image);
    }
    hvn::Logger.write(hvn::LogKind::Debug,
                      hvn::FormatPlaceholders(U"Image decoded: {} ({}x{}); decoded images hold {} bytes", Shown(name),
                                              picture->m_width, picture->m_height, m_held));
    return picture;
}

std::shared_ptr<const QD_DECODED_IMAGE> QD_IMAGE_STORE::RefuseFile(const std::string& name, std::uint64_t bytes) {
    NameOversizedFile(name, bytes, static_cast<std::uint64_t>(MaxFileBytes()));
    return std::shared_ptr<QD_DECODED_IMAGE>(new QD_DECODED_IMAGE(*this));
}

void QD_IMAGE_STORE::NameOversizedFile(const std::string& name, std::uint64_t bytes, std::uint64_t allowed) {
    if (m_refusedNamed.insert(name).second) {
        hvn::Logger.write(hvn::LogKind::Warning,
                          hvn::FormatPlaceholders(U"{} is not shown: its file of {} bytes is larger than a picture "
                                                  U"may be ({} bytes)",
                                                  Shown(name), bytes, allowed));
    }
}

void QD_IMAGE_STORE::Forget(const QD_DECODED_IMAGE& picture) {
    const auto drop = [](auto& list, const auto& key) {
        if (auto it = list.find(key); it != list.end() && it->second.expired()) {
            list.erase(it);
        }
    };
    if (picture.m_sharing == QD_DECODED_IMAGE::SHARING::PICTURE) {
        drop(m_shared, picture.m_key);
    } else if (picture.m_sharing == QD_DECODED_IMAGE::SHARING::FAILURE) {
        drop(m_failed, picture.m_key.first);
    }
}
