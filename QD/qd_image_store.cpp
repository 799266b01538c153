#include "QD/qd_image_store.hpp"

#include <algorithm>
#include <exception>
#include <new>
#include <stdexcept>
#include <shared_mutex>

#include "QD/qd_memory_refusal.hpp"
#include "framework/core/api/log_hold.hpp"
#include "framework/core/api/logger.hpp"
#include "framework/core/base/freed_memory.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/io/binary_reader.hpp"
#include "framework/core/io/byte_array.hpp"
#include "framework/core/text/format_placeholders.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/core/thread/worker_pool.hpp"
#include "framework/media/image_format.hpp"
#include "sys/machine/address_space.hpp"

// What one decode made of a file: the pixels keyed out, what they hold in the ledger, and what
// the codec noted; made on any thread, taken by Make on the application thread.
struct QD_IMAGE_STORE::PIXELS {
    hvn::Image image;         // empty when refused or failed
    hvn::LedgerCharge charge; // the pixels (and their texture to come), or a failed decode's work
    hvn::LedgerCharge gated;  // the same in a decode ahead's gate, while its workers run
    hvn::ImageDecodeLimit limit;
    bool decoded = false;       // a codec was asked (there is an image-format registry)
    bool textured = false;      // a texture is made of the pixels
    bool memoryRefused = false; // refused by the ledger or the gate (which counted it), not by the cap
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
    bool lastOfFile = true;     // no later job of the list is of the same file
    bool textured = false;
    PIXELS pixels;
    hvn::LedgerCharge gated; // in the gate, until the decode ahead ends
    bool done = false;       // under m_jobLock
    bool failed = false;     // the decode failed, which serves the file's other keys
};

// A file's pixels before any colour key, kept while other keys of it are to come in the decode
// ahead's list, charged (in the gate too while the workers run) as one copy of them.
struct QD_IMAGE_STORE::BASE {
    std::shared_mutex lock; // shared by the workers copying it, whole to take it
    hvn::Image image; // empty once taken
    hvn::LedgerCharge charge;
    hvn::LedgerCharge gated;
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
    // Within a stage's long start too, the limits are read again once a second.
    m_ledger.checkLimit();
    bool refused = false;
    std::shared_ptr<QD_DECODED_IMAGE> picture;
    if (std::unique_ptr<PIXELS> ahead = TakeAhead({name, colorKey, shared ? nullptr : bytes.data()})) {
        m_decodes.fetch_add(1, std::memory_order_relaxed);
        picture = Make(std::move(*ahead), name, colorKey, refused);
    } else {
        // Read in place: a copy would hold the file twice.
        hvn::ReaderView reader(bytes.data(), bytes.size());
        picture = DecodeNow(reader, format, colorKey, shared ? &name : nullptr, name, refused);
    }
    if (shared && !KeysToCome(name)) {
        LetGoBase(name); // no other key of the file is to come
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
    return DecodeNow(reader, format, 0, nullptr, path, refused);
}

QD_IMAGE_STORE::PIXELS QD_IMAGE_STORE::DecodePixels(hvn::IReader& reader, hvn::ImageFormat format,
                                                    std::uint32_t colorKey, bool textured, hvn::MemoryLedger* gate,
                                                    const std::string* keepFor, bool inTurn) {
    PIXELS out;
    out.textured = textured;
    const hvn::IHalvernImageFormat* registry = hvn::detail::GetImageFormatRegistry();
    if (registry == nullptr) {
        return out; // no decoding here (the headless runner): an empty picture
    }
    out.decoded = true;
    out.charge = hvn::LedgerCharge(m_ledger);
    hvn::LedgerCharge copy(m_ledger); // a file read whole, while it decodes
    hvn::LedgerCharge work(m_ledger); // the codec's own buffers, while it decodes
    hvn::LedgerCharge gatedCopy;
    hvn::LedgerCharge gatedWork;
    if (gate != nullptr) {
        out.gated = hvn::LedgerCharge(*gate);
        gatedCopy = hvn::LedgerCharge(*gate);
        gatedWork = hvn::LedgerCharge(*gate);
    }
    using Holding = hvn::ImageDecodeLimit::Holding;
    const std::int64_t copies = Copies(textured);
    // In its turn, what was decoded ahead of the pictures after it is room it may take, and what
    // the allocator kept of freed buffers (Grow gives it back when it is needed).
    std::int64_t room = m_ledger.room() + (inTurn ? HeldAhead() + KeptFreed() : 0);
    if (gate != nullptr) {
        room = std::min(room, gate->room());
    }
    out.limit.maxBytes = static_cast<std::uint64_t>(room / copies);
    out.limit.reserve = [&](std::uint64_t bytes, Holding what) {
        const auto wanted = static_cast<std::int64_t>(bytes) * (what == Holding::Pixels ? copies : 1);
        hvn::LedgerCharge& charge = what == Holding::FileCopy ? copy : what == Holding::Work ? work : out.charge;
        hvn::LedgerCharge& gated = what == Holding::FileCopy ? gatedCopy : what == Holding::Work ? gatedWork : out.gated;
        if (!Grow(charge, gate != nullptr ? &gated : nullptr, wanted, inTurn)) {
            out.memoryRefused = true;
            return false;
        }
        return true;
    };
    try {
        out.image = registry->decode(reader, format, out.limit);
    } catch (const std::bad_alloc&) {
        AllocationFailed(out, reader);
    } catch (const std::length_error&) {
        AllocationFailed(out, reader); // a library's size past what may be allocated
    }
    out.limit.reserve = nullptr;
    if (!out.limit.refused || out.limit.allocationFailed) {
        m_fileDecodes.fetch_add(1, std::memory_order_relaxed);
    }
    if (out.limit.refused || out.image.isEmpty()) {
        // A picture that failed or was refused holds nothing: what its codec was given went with
        // its buffers, in the decode ahead's gate too, so the pictures after it find that room.
        out.charge.reset();
        out.gated.reset();
    } else {
        if (keepFor != nullptr) {
            KeepBase(*keepFor, out.image, gate);
        }
        ApplyColorKey(out.image, colorKey);
        out.charge.force(static_cast<std::int64_t>(out.image.size_bytes()) * copies);
    }
    return out;
}

void QD_IMAGE_STORE::AllocationFailed(PIXELS& pixels, const hvn::IReader& reader) {
    pixels.image = hvn::Image();
    hvn::ImageDecodeLimit& limit = pixels.limit;
    limit.failAllocation();
    if (limit.admittedBytes == 0) {
        // Before the pixels were admitted: the file's copy.
        limit.refusedData = true;
        limit.neededBytes = static_cast<std::uint64_t>(std::max<std::int64_t>(reader.size(), 0));
    }
}

bool QD_IMAGE_STORE::Grow(hvn::LedgerCharge& charge, hvn::LedgerCharge* gated, std::int64_t bytes, bool inTurn) {
    if (inTurn && bytes - charge.bytes() >= hvn::MemoryLedger::ResidentCheckBytes) {
        m_ledger.checkResident(); // as the charge will: the room below is the charge's
    }
    if (inTurn && bytes - charge.bytes() > m_ledger.room() && HeldAhead() > 0) {
        LetGoAhead(bytes - charge.bytes());
    }
    if (inTurn && bytes - charge.bytes() > m_ledger.room() && KeptFreed() > 0) {
        // What the allocator kept of the buffers freed since (the pictures decoded ahead and let
        // go, the codecs' work) is resident past the charges: given back, it is room again.
        hvn::GiveBackFreedMemory();
        m_ledger.checkResident();
    }
    // The gate first: what it refuses is not refused by the ledger, only left for later.
    return (gated == nullptr || gated->resize(bytes)) && charge.resize(bytes);
}

std::int64_t QD_IMAGE_STORE::KeptFreed() const {
    return std::max<std::int64_t>(m_ledger.unseen() - m_ledger.unseenFloor(), 0);
}

std::int64_t QD_IMAGE_STORE::HeldAhead() const {
    if (!m_workers.empty()) {
        return 0; // theirs while they run
    }
    std::int64_t bytes = 0;
    for (const auto& [key, job] : m_ahead) {
        bytes += job->pixels.charge.bytes();
    }
    for (const auto& [name, base] : m_bases) {
        bytes += base->charge.bytes();
    }
    return bytes;
}

void QD_IMAGE_STORE::KeepBase(const std::string& name, const hvn::Image& image, hvn::MemoryLedger* gate) {
    // Kept only where there is room beside the pictures: without it, each key decodes the file.
    const auto bytes = static_cast<std::int64_t>(image.size_bytes());
    auto base = std::make_shared<BASE>();
    base->charge = hvn::LedgerCharge(m_ledger);
    if (gate != nullptr) {
        base->gated = hvn::LedgerCharge(*gate);
        if (!base->gated.resize(bytes)) {
            return;
        }
    }
    if (bytes > m_ledger.room() || !base->charge.resize(bytes)) {
        return;
    }
    try {
        base->image = image;
    } catch (const std::bad_alloc&) {
        return; // the next key decodes the file
    }
    const std::lock_guard lock(m_baseLock);
    m_bases[name] = std::move(base);
}

std::shared_ptr<QD_IMAGE_STORE::BASE> QD_IMAGE_STORE::FindBase(const std::string& name) {
    const std::lock_guard lock(m_baseLock);
    const auto it = m_bases.find(name);
    return it != m_bases.end() ? it->second : nullptr;
}

void QD_IMAGE_STORE::LetGoBase(const std::string& name) {
    std::shared_ptr<BASE> base;
    {
        const std::lock_guard lock(m_baseLock);
        if (const auto it = m_bases.find(name); it != m_bases.end()) {
            base = std::move(it->second);
            m_bases.erase(it);
        }
    }
}

bool QD_IMAGE_STORE::KeysToCome(const std::string& name) const {
    const auto it = m_keysToCome.find(name);
    return it != m_keysToCome.end() && it->second > 0;
}

std::optional<QD_IMAGE_STORE::PIXELS> QD_IMAGE_STORE::FromBase(BASE& base, std::uint32_t colorKey, bool textured,
                                                               hvn::MemoryLedger* gate, bool last, bool inTurn) {
    std::optional<PIXELS> out = TakeBase(base, textured, gate, last, inTurn);
    if (out && !out->limit.refused) {
        ApplyColorKey(out->image, colorKey);
    }
    return out;
}

std::optional<QD_IMAGE_STORE::PIXELS> QD_IMAGE_STORE::TakeBase(BASE& base, bool textured, hvn::MemoryLedger* gate,
                                                               bool last, bool inTurn) {
    // Copies side by side; the last takes it whole once they are done.
    std::shared_lock copying(base.lock);
    if (base.image.isEmpty()) {
        return std::nullopt; // taken by the file's last key
    }
    PIXELS out;
    out.decoded = true;
    out.textured = textured;
    const auto bytes = static_cast<std::int64_t>(base.image.size_bytes());
    const std::int64_t wanted = bytes * Copies(textured);
    out.limit.admittedBytes = static_cast<std::uint64_t>(bytes);
    // A copy, where there is room for it beside the base; else the base itself, which then
    // takes what its picture needs beyond it, as a decode in its turn would.
    bool copied = false;
    if (!last && wanted <= m_ledger.room() && (gate == nullptr || wanted <= gate->room())) {
        out.charge = hvn::LedgerCharge(m_ledger);
        if (gate != nullptr) {
            out.gated = hvn::LedgerCharge(*gate);
        }
        if (Grow(out.charge, gate != nullptr ? &out.gated : nullptr, wanted, false)) {
            try {
                out.image = base.image;
                copied = true;
            } catch (const std::bad_alloc&) {
                out.charge.reset();
                out.gated.reset();
            }
        }
    }
    if (!copied && !last && !inTurn) {
        // Beside the pictures decoded ahead there is no room for it: left for its turn, where
        // those may be let go.
        out.memoryRefused = true;
        out.limit.refused = true;
        out.limit.neededBytes = static_cast<std::uint64_t>(bytes);
        return out;
    }
    if (!copied) {
        copying.unlock();
        const std::lock_guard taking(base.lock);
        if (base.image.isEmpty()) {
            return std::nullopt;
        }
        out.charge = std::move(base.charge);
        out.gated = std::move(base.gated);
        if (!Grow(out.charge, gate != nullptr ? &out.gated : nullptr, wanted, inTurn)) {
            // No room for its picture: refused as in its turn; the base stays for the keys after it.
            base.charge = std::move(out.charge);
            base.gated = std::move(out.gated);
            out.charge = hvn::LedgerCharge();
            out.memoryRefused = true;
            out.limit.refused = true;
            out.limit.neededBytes = static_cast<std::uint64_t>(bytes);
            return out;
        }
        out.image = std::move(base.image);
        base.image = hvn::Image();
    }
    return out;
}

std::shared_ptr<QD_DECODED_IMAGE> QD_IMAGE_STORE::DecodeNow(hvn::IReader& reader, hvn::ImageFormat format,
                                                            std::uint32_t colorKey, const std::string* file,
                                                            const std::string& name, bool& refused) {
    const bool textured = MakesTextures();
    if (!m_jobs.empty()) {
        // Decoded here, this picture takes from the ledger what the workers would take too: they
        // stop. What they decoded ahead of the pictures after this one (and the bases kept for
        // their keys) holds room this one would have had in its turn: it goes when this one needs
        // that room, and those pictures are decoded in their turn.
        StopAhead(false);
    }
    if (file != nullptr) {
        if (const std::shared_ptr<BASE> base = FindBase(*file)) {
            std::optional<PIXELS> pixels = FromBase(*base, colorKey, textured, nullptr, !KeysToCome(*file), true);
            if (pixels) {
                m_decodes.fetch_add(1, std::memory_order_relaxed);
                if (base->image.isEmpty()) {
                    LetGoBase(*file);
                }
                return Make(std::move(*pixels), name, colorKey, refused);
            }
        }
    }
    PIXELS pixels = DecodePixels(reader, format, colorKey, textured, nullptr,
                                 file != nullptr && KeysToCome(*file) ? file : nullptr, true);
    if (pixels.decoded) {
        m_decodes.fetch_add(1, std::memory_order_relaxed);
    }
    return Make(std::move(pixels), name, colorKey, refused);
}

std::shared_ptr<QD_DECODED_IMAGE> QD_IMAGE_STORE::Make(PIXELS pixels, const std::string& name, std::uint32_t colorKey,
                                                      bool& refused) {
    std::shared_ptr<QD_DECODED_IMAGE> picture(new QD_DECODED_IMAGE(*this));
    if (!pixels.decoded) {
        return picture;
    }
    pixels.log.write();
    const hvn::ImageDecodeLimit& limit = pixels.limit;
    if (pixels.image.isEmpty() && !limit.refused) {
        if (m_refusedNamed.insert(name).second) {
            hvn::Logger.write(hvn::LogKind::Warning,
                              hvn::FormatPlaceholders(U"{} is not shown: it does not decode", Shown(name)));
        }
        return picture;
    }
    if (limit.refused) {
        refused = true;
        picture->m_refused = true;
        const auto needed = static_cast<std::int64_t>(limit.neededBytes);
        if (limit.refusedData && (pixels.memoryRefused || limit.allocationFailed)) {
            if (!pixels.memoryRefused) {
                m_ledger.noteRefusal(needed);
            }
            QD_NameMemoryRefusal(name, needed, "file");
        } else if (limit.refusedData) {
            NameOversizedFile(name, limit.neededBytes, limit.maxBytes);
        } else {
            // The figure is what it would hold while made; a decode refused for its own buffers
            // beside that is named alike, once.
            const std::int64_t both = needed * Copies(pixels.textured);
            if (!pixels.memoryRefused) {
                // Refused from the room handed to the codec, or by the machine.
                m_ledger.noteRefusal(both + static_cast<std::int64_t>(limit.workBytes));
            }
            // Once taken, it would hold its texture alone, or its pixels: 4 bytes a pixel.
            // Each key of a file is a picture of its own, counted apart.
            QD_NameMemoryRefusal(name, both, pixels.textured ? "pixels and texture" : "pixels", needed, colorKey);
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
    // Built only when written: the name's conversion is work a decode ahead's workers do too.
    if (hvn::Logger.writes(hvn::LogKind::Debug)) {
        hvn::Logger.write(hvn::LogKind::Debug,
                          hvn::FormatPlaceholders(U"Image decoded: {} ({}x{}); decoded images hold {} bytes",
                                                  Shown(name), picture->m_width, picture->m_height, m_held));
    }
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
    std::map<std::string, JOB*> lastKeys;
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
            if (const auto last = lastKeys.find(source.name); last != lastKeys.end()) {
                last->second->lastOfFile = false;
            }
            lastKeys[source.name] = job.get();
            ++m_keysToCome[source.name];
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
    const std::size_t threads = std::min<std::size_t>(static_cast<std::size_t>(hvn::sys::machine::UsableProcessors()), m_jobs.size());
    try {
        m_workers = hvn::StartWorkers(threads, "the picture decode thread", "PictureDecode", [this] { DecodeJobs(); });
    } catch (const hvn::ThreadStartError& error) {
        // Without a worker each picture is decoded in its turn, as with no decode ahead.
        EndAhead();
        NameNoWorkers(error.message());
        return;
    } catch (const std::bad_alloc&) {
        EndAhead();
        NameNoWorkers(U"the picture decode thread could not start: out of memory");
        return;
    }
    // Less what the workers' own start mapped, where the ledger counts the address space.
    m_gate->setLimit(std::min(m_gate->limit(), m_ledger.room()));
}

void QD_IMAGE_STORE::NameNoWorkers(const hvn::String& reason) {
    if (!m_namedNoWorkers) {
        m_namedNoWorkers = true;
        hvn::Logger.write(hvn::LogKind::Warning, reason + U"; the pictures are decoded in their turn");
    }
}

void QD_IMAGE_STORE::DecodeJobs() {
    for (std::size_t i = m_nextJob++; i < m_jobs.size() && !m_stopping; i = m_nextJob++) {
        JOB& job = *m_jobs[i];
        bool skip = false;
        std::shared_ptr<BASE> base;
        if (job.first != nullptr) {
            // Taken before this one by a worker, so it ends.
            {
                std::unique_lock lock(m_jobLock);
                m_jobDone.wait(lock, [&] { return job.first->done; });
                skip = job.first->failed;
            }
            if (!skip) {
                base = FindBase(job.source.name);
            }
        }
        if (!skip) {
            hvn::LogHold log;
            try {
                std::optional<PIXELS> pixels;
                {
                    const hvn::LogHold::Scope held(log);
                    if (base != nullptr) {
                        // The file's pixels, keyed anew: no decode of it. A copy even for the
                        // file's last key: a key before it left for its turn takes the base then.
                        pixels = FromBase(*base, job.source.colorKey, job.textured, m_gate.get(), false, false);
                    }
                    if (!pixels) {
                        hvn::ReaderView reader(job.source.bytes.data(), job.source.bytes.size());
                        const bool keep = job.first == nullptr && !job.lastOfFile;
                        pixels = DecodePixels(reader, job.source.format, job.source.colorKey, job.textured,
                                              m_gate.get(), keep ? &job.source.name : nullptr, false);
                    }
                }
                pixels->log = std::move(log);
                job.pixels = std::move(*pixels);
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
    if (job.source.shared) {
        --m_keysToCome[job.source.name];
    }
    {
        std::unique_lock lock(m_jobLock);
        m_jobDone.wait(lock, [&] { return job.done; });
    }
    return job.pixels.Made() ? std::make_unique<PIXELS>(std::move(job.pixels)) : nullptr;
}

void QD_IMAGE_STORE::LetGoAhead(std::int64_t needed) {
    // The pictures after this one are decoded in their turn; the bases kept for keys to come go
    // only when that is not room enough, as each of those keys would then decode its file.
    for (const auto& [key, job] : m_ahead) {
        job->pixels = PIXELS{};
    }
    if (needed > m_ledger.room()) {
        m_bases.clear();
    }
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
        m_keysToCome.clear();
        m_bases.clear();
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
