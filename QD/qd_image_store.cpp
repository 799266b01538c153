#include "QD/qd_image_store.hpp"

#include <algorithm>
#include <exception>
#include <thread>

#include "QD/qd_memory_refusal.hpp"
#include "framework/core/api/log_hold.hpp"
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
    hvn::LogHold log;           // what a decode ahead wrote

    // Whether the pixels are the picture, or the failure, that a decode in its turn would make
    // (and not a refusal, which a decode in its turn decides).
    bool Made() const noexcept { return decoded && !limit.refused; }
    bool Failed() const noexcept { return Made() && image.isEmpty(); }
};

// One picture of a decode ahead.
struct QD_IMAGE_STORE::JOB {
    QD_PICTURE_SOURCE source;
    AHEAD_KEY key;
    const JOB* first = nullptr; // the job of the file's first colour key, for another key
    bool textured = false;
    PIXELS pixels;
    hvn::LedgerCharge gated; // in the gate, until the decode ahead ends
    bool done = false;       // under m_jobLock
    bool failed = false;     // the decode failed, which serves the file's other keys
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

QD_IMAGE_STORE::~QD_IMAGE_STORE() { EndAhead(); }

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
    if (std::unique_ptr<PIXELS> ahead = TakeAhead({name, colorKey, shared ? nullptr : bytes.data()})) {
        m_decodes.fetch_add(1, std::memory_order_relaxed);
        picture = Make(std::move(*ahead), name, refused);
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
    if (!m_jobs.empty()) {
        // Decoded here, this picture takes from the ledger what the workers would take too: they
        // stop. What they decoded ahead of the pictures after this one holds room this one would
        // have had in its turn: it goes when this one may need that room, and those pictures are
        // decoded in their turn.
        const hvn::IHalvernImageFormat* registry = hvn::detail::GetImageFormatRegistry();
        const hvn::Point side = registry != nullptr ? registry->getSize(reader, U"") : hvn::Point(0, 0);
        const std::int64_t needed = std::int64_t{side.x} * side.y * 4 * Copies(textured) + reader.size();
        StopAhead(false);
        if (side.x <= 0 || side.y <= 0 || needed > m_ledger.room()) {
            StopAhead(true);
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
    pixels.log.write();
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

QD_IMAGE_STORE::AHEAD::AHEAD(const QD_PICTURE_LIST& pictures) : m_store(Instance()) {
    m_store.DecodeAhead(pictures);
}

QD_IMAGE_STORE::AHEAD::~AHEAD() { m_store.EndAhead(); }

void QD_IMAGE_STORE::DecodeAhead(const QD_PICTURE_LIST& pictures) {
    EndAhead();
    if (hvn::detail::GetImageFormatRegistry() == nullptr) {
        return;
    }
    const bool textured = MakesTextures();
    std::map<std::string, const JOB*> firstKeys; // by file name
    for (const QD_PICTURE_SOURCE& source : pictures) {
        AHEAD_KEY key{source.name, source.colorKey, source.shared ? nullptr : source.bytes.data()};
        if (source.bytes.empty() || m_ahead.contains(key) ||
            (source.shared && (HeldIn(m_shared, QD_DECODED_IMAGE::KEY{source.name, source.colorKey}) ||
                               HeldIn(m_failed, source.name)))) {
            continue;
        }
        auto job = std::make_unique<JOB>();
        job->source = source;
        job->key = key;
        job->textured = textured;
        if (source.shared) {
            const auto [first, isFirst] = firstKeys.try_emplace(source.name, job.get());
            job->first = isFirst ? nullptr : first->second;
        }
        m_ahead.emplace(std::move(key), job.get());
        m_jobs.push_back(std::move(job));
    }
    if (m_jobs.empty()) {
        return;
    }
    // What the workers take in all stays within the room there is now: what finds no room beside
    // the others is left to be decoded in its turn, where a refusal counts.
    m_gate = std::make_unique<hvn::MemoryLedger>(m_ledger.room());
    const std::size_t threads = std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), m_jobs.size());
    for (std::size_t t = 0; t < threads; ++t) {
        m_workers.emplace_back([this] { DecodeJobs(); });
    }
}

void QD_IMAGE_STORE::DecodeJobs() {
    for (std::size_t i = m_nextJob++; i < m_jobs.size() && !m_stopping; i = m_nextJob++) {
        JOB& job = *m_jobs[i];
        bool skip = false;
        if (job.first != nullptr) {
            // Taken before this one by a worker, so it ends.
            std::unique_lock lock(m_jobLock);
            m_jobDone.wait(lock, [&] { return job.first->done; });
            skip = job.first->failed;
        }
        if (!skip) {
            hvn::LogHold log;
            try {
                PIXELS pixels;
                {
                    const hvn::LogHold::Scope held(log);
                    hvn::ReaderView reader(job.source.bytes.data(), job.source.bytes.size());
                    pixels = DecodePixels(reader, job.source.format, job.source.colorKey, job.textured, m_gate.get());
                }
                pixels.log = std::move(log);
                job.pixels = std::move(pixels);
                job.gated = std::move(job.pixels.gated);
            } catch (const std::exception&) {
                log.discard();
                job.pixels = PIXELS{}; // decoded in its turn, where the failure is met again
            }
        }
        {
            const std::lock_guard lock(m_jobLock);
            job.failed = job.pixels.Failed();
            job.done = true;
        }
        m_jobDone.notify_all();
    }
}

std::unique_ptr<QD_IMAGE_STORE::PIXELS> QD_IMAGE_STORE::TakeAhead(const AHEAD_KEY& key) {
    const auto it = m_ahead.find(key);
    if (it == m_ahead.end()) {
        return nullptr;
    }
    JOB& job = *it->second;
    m_ahead.erase(it);
    {
        std::unique_lock lock(m_jobLock);
        m_jobDone.wait(lock, [&] { return job.done; });
    }
    return job.pixels.Made() ? std::make_unique<PIXELS>(std::move(job.pixels)) : nullptr;
}

void QD_IMAGE_STORE::StopAhead(bool letGo) {
    m_stopping = true;
    m_workers.clear(); // joins them
    {
        // What no worker began is decoded in its turn.
        const std::lock_guard lock(m_jobLock);
        for (const auto& job : m_jobs) {
            job->done = true;
        }
    }
    if (letGo) {
        for (const auto& [key, job] : m_ahead) {
            job->pixels = PIXELS{};
        }
        m_ahead.clear();
    }
}

void QD_IMAGE_STORE::EndAhead() {
    StopAhead(true);
    for (const auto& job : m_jobs) {
        job->pixels.log.discard(); // a picture never taken wrote nothing
    }
    m_jobs.clear();
    m_gate.reset();
    m_nextJob = 0;
    m_stopping = false;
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
