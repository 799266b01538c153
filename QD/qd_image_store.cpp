#include "QD/qd_image_store.hpp"

#include <algorithm>
#include <exception>
#include <thread>

#include "QD/qd_memory_refusal.hpp"
#include "framework/core/api/log_line_hold.hpp"
#include "framework/core/api/logger.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/io/binary_reader.hpp"
#include "framework/core/io/byte_array.hpp"
#include "framework/core/text/format_placeholders.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/media/image_format.hpp"

// What one decode made of a file: the pixels keyed out, what they hold in the ledger, and what
// the codec noted; made on any thread, taken by Make on the application thread.
struct QD_IMAGE_STORE::PIXELS {
    hvn::Image image;         // empty when refused or failed
    hvn::LedgerCharge charge; // the pixels (and their texture to come), or a failed decode's work
    hvn::LedgerCharge gated;  // the same in a decode ahead's gate, while its workers run
    hvn::ImageDecodeLimit limit;
    bool decoded = false;       // a codec was asked (there is an image-format registry)
    bool textured = false;      // a texture is made of the pixels
    bool memoryRefused = false; // refused by the ledger or the gate, not by the cap
    std::vector<hvn::HeldLogLine> lines; // what a decode ahead wrote
};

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

// Pixels and texture both exist while the texture is made.
std::int64_t Copies(bool textured) { return textured ? 2 : 1; }

// The picture `list` holds for `key` while someone holds it; null otherwise.
template <class LIST, class KEY>
std::shared_ptr<QD_DECODED_IMAGE> HeldIn(const LIST& list, const KEY& key) {
    const auto it = list.find(key);
    return it != list.end() ? it->second.lock() : nullptr;
}

} // namespace

QD_DECODED_IMAGE::~QD_DECODED_IMAGE() {
    m_store.m_held -= m_charge.bytes();
    m_store.Forget(*this);
}

void QD_DECODED_IMAGE::Hold(hvn::LedgerCharge charge) noexcept {
    m_store.m_held += charge.bytes() - m_charge.bytes();
    m_charge = std::move(charge);
}

void QD_DECODED_IMAGE::Shrink(std::int64_t bytes) noexcept {
    m_store.m_held += bytes - m_charge.bytes();
    m_charge.force(bytes);
}

QD_IMAGE_STORE::QD_IMAGE_STORE(hvn::MemoryLedger& ledger) : m_ledger(ledger) {}

QD_IMAGE_STORE::~QD_IMAGE_STORE() = default;

QD_IMAGE_STORE& QD_IMAGE_STORE::Instance() {
    static QD_IMAGE_STORE* store = new QD_IMAGE_STORE(hvn::MemoryLedger::Process());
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
    bool refused = false;
    std::shared_ptr<QD_DECODED_IMAGE> picture;
    if (const auto ahead = m_ahead.find({name, colorKey, shared ? nullptr : bytes.data()}); ahead != m_ahead.end()) {
        PIXELS pixels = std::move(*ahead->second);
        m_ahead.erase(ahead);
        m_decodes.fetch_add(1, std::memory_order_relaxed);
        picture = Make(std::move(pixels), name, refused);
    } else {
        // Read in place: a copy would hold the file twice.
        hvn::ReaderView reader(bytes.data(), bytes.size());
        picture = DecodeNow(reader, format, colorKey, name, refused);
    }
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
    return DecodeNow(reader, format, 0, path, refused);
}

QD_IMAGE_STORE::PIXELS QD_IMAGE_STORE::DecodePixels(hvn::IReader& reader, hvn::ImageFormat format,
                                                    std::uint32_t colorKey, bool textured, hvn::MemoryLedger* gate) {
    PIXELS out;
    out.textured = textured;
    const hvn::IHalvernImageFormat* registry = hvn::detail::GetImageFormatRegistry();
    if (registry == nullptr) {
        return out; // no decoding here (the headless runner): an empty picture
    }
    out.decoded = true;
    out.charge = hvn::LedgerCharge(m_ledger);
    hvn::LedgerCharge copy(m_ledger); // a file read whole, while it decodes
    hvn::LedgerCharge gatedCopy;
    if (gate != nullptr) {
        out.gated = hvn::LedgerCharge(*gate);
        gatedCopy = hvn::LedgerCharge(*gate);
    }
    const std::int64_t copies = Copies(textured);
    std::int64_t room = m_ledger.room();
    if (gate != nullptr) {
        room = std::min(room, gate->room());
    }
    out.limit.maxBytes = static_cast<std::uint64_t>(room / copies);
    out.limit.reserve = [&](std::uint64_t bytes, bool fileCopy) {
        const auto wanted = static_cast<std::int64_t>(bytes) * (fileCopy ? 1 : copies);
        hvn::LedgerCharge& charge = fileCopy ? copy : out.charge;
        hvn::LedgerCharge& gated = fileCopy ? gatedCopy : out.gated;
        // The gate first: what it refuses is not refused by the ledger, only left for later.
        if ((gate != nullptr && !gated.resize(wanted)) || !charge.resize(wanted)) {
            out.memoryRefused = true;
            return false;
        }
        return true;
    };
    out.image = registry->decode(reader, format, out.limit);
    out.limit.reserve = nullptr;
    if (out.limit.refused) {
        out.charge.reset();
    } else if (out.image.isEmpty()) {
        // The codec said why; the work it was given is spent all the same.
        out.charge.force(static_cast<std::int64_t>(out.limit.admittedBytes));
    } else {
        ApplyColorKey(out.image, colorKey);
        out.charge.force(static_cast<std::int64_t>(out.image.size_bytes()) * copies);
    }
    return out;
}

std::shared_ptr<QD_DECODED_IMAGE> QD_IMAGE_STORE::DecodeNow(hvn::IReader& reader, hvn::ImageFormat format,
                                                            std::uint32_t colorKey, const std::string& name,
                                                            bool& refused) {
    const bool textured = MakesTextures();
    if (!m_ahead.empty()) {
        // The pictures decoded ahead of those after this one hold what this one would have had,
        // decoded in its turn: they go when it may need that room, and are decoded in theirs.
        const hvn::IHalvernImageFormat* registry = hvn::detail::GetImageFormatRegistry();
        const hvn::Point side = registry != nullptr ? registry->getSize(reader, U"") : hvn::Point(0, 0);
        const std::int64_t needed = std::int64_t{side.x} * side.y * 4 * Copies(textured) + reader.size();
        if (side.x <= 0 || side.y <= 0 || needed > m_ledger.room()) {
            m_ahead.clear();
        }
    }
    PIXELS pixels = DecodePixels(reader, format, colorKey, textured, nullptr);
    if (pixels.decoded) {
        m_decodes.fetch_add(1, std::memory_order_relaxed);
    }
    return Make(std::move(pixels), name, refused);
}

std::shared_ptr<QD_DECODED_IMAGE> QD_IMAGE_STORE::Make(PIXELS pixels, const std::string& name, bool& refused) {
    std::shared_ptr<QD_DECODED_IMAGE> picture(new QD_DECODED_IMAGE(*this));
    if (!pixels.decoded) {
        return picture;
    }
    hvn::WriteLogLines(pixels.lines);
    const hvn::ImageDecodeLimit& limit = pixels.limit;
    if (pixels.image.isEmpty() && !limit.refused) {
        picture->Hold(std::move(pixels.charge));
        if (m_refusedNamed.insert(name).second) {
            hvn::Logger.write(hvn::LogKind::Warning,
                              hvn::FormatPlaceholders(U"{} is not shown: it does not decode", Shown(name)));
        }
        return picture;
    }
    if (limit.refused) {
        refused = true;
        const auto needed = static_cast<std::int64_t>(limit.neededBytes);
        if (limit.refusedData && pixels.memoryRefused) {
            QD_NameMemoryRefusal(name, needed, "file");
        } else if (limit.refusedData) {
            NameOversizedFile(name, limit.neededBytes, limit.maxBytes);
        } else {
            const std::int64_t both = needed * Copies(pixels.textured);
            if (!pixels.memoryRefused) {
                m_ledger.noteRefusal(both); // refused from the room handed to the codec
            }
            QD_NameMemoryRefusal(name, both, pixels.textured ? "pixels and texture" : "pixels");
        }
        return picture;
    }
    picture->m_width = pixels.image.width();
    picture->m_height = pixels.image.height();
    const auto bytes = static_cast<std::int64_t>(pixels.image.size_bytes());
    picture->Hold(std::move(pixels.charge));
    if (pixels.textured) {
        picture->m_texture = std::make_unique<hvn::Texture>(pixels.image, hvn::TextureDesc::Unmipped);
        pixels.image = hvn::Image();
        picture->Shrink(bytes); // the texture alone
    } else {
        picture->m_pixels = std::move(pixels.image);
    }
    hvn::Logger.write(hvn::LogKind::Debug,
                      hvn::FormatPlaceholders(U"Image decoded: {} ({}x{}); decoded images hold {} bytes", Shown(name),
                                              picture->m_width, picture->m_height, m_held));
    return picture;
}

QD_IMAGE_STORE::AHEAD::AHEAD(QD_IMAGE_STORE& store, const QD_PICTURE_LIST& pictures) : m_store(store) {
    m_store.DecodeAhead(pictures);
}

QD_IMAGE_STORE::AHEAD::~AHEAD() { m_store.m_ahead.clear(); }

void QD_IMAGE_STORE::DecodeAhead(const QD_PICTURE_LIST& pictures) {
    if (hvn::detail::GetImageFormatRegistry() == nullptr) {
        return;
    }
    struct JOB {
        const QD_PICTURE_SOURCE* source;
        AHEAD_KEY key;
        PIXELS pixels;
    };
    std::vector<JOB> jobs;
    std::set<std::string> files;
    for (const QD_PICTURE_SOURCE& source : pictures) {
        AHEAD_KEY key{source.name, source.colorKey, source.shared ? nullptr : source.bytes.data()};
        if (source.bytes.empty() || m_ahead.contains(key)) {
            continue;
        }
        // A file's other colour keys wait for its first, whose failure would serve them all.
        if (source.shared && (HeldIn(m_shared, QD_DECODED_IMAGE::KEY{source.name, source.colorKey}) ||
                              HeldIn(m_failed, source.name) || !files.insert(source.name).second)) {
            continue;
        }
        jobs.push_back({&source, std::move(key), {}});
    }
    if (jobs.empty()) {
        return;
    }
    const bool textured = MakesTextures();
    // Decodes side by side take no more than the ledger has room for now, and what they cannot
    // take is left to be decoded in its turn, where a refusal counts.
    hvn::MemoryLedger gate(m_ledger.room());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            JOB& job = jobs[i];
            try {
                hvn::LogLineHold hold;
                hvn::ReaderView reader(job.source->bytes.data(), job.source->bytes.size());
                job.pixels = DecodePixels(reader, job.source->format, job.source->colorKey, textured, &gate);
                job.pixels.lines = hold.take();
            } catch (const std::exception&) {
                job.pixels = PIXELS{}; // decoded in its turn, where the failure is met again
            }
        }
    };
    const std::size_t threads =
        std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), jobs.size());
    {
        std::vector<std::jthread> workers;
        for (std::size_t t = 1; t < threads; ++t) {
            workers.emplace_back(work);
        }
        work();
    }
    for (JOB& job : jobs) {
        job.pixels.gated.reset();
        if (job.pixels.decoded && !job.pixels.limit.refused) {
            m_ahead.emplace(std::move(job.key), std::make_unique<PIXELS>(std::move(job.pixels)));
        }
    }
}

std::shared_ptr<const QD_DECODED_IMAGE> QD_IMAGE_STORE::RefuseFile(const std::string& name, std::uint64_t bytes) {
    NameOversizedFile(name, bytes, static_cast<std::uint64_t>(kMaxFileBytes));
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
