#pragma once
// QD_IMAGE_STORE: the pictures that the game's image references (QD_TEXTURE) decode, charged to
// the process's memory ledger, and shared where the data names one file twice.
//
// Sharing: references to the same archive file with the same colour key hold one decoded picture
// (the key is applied to the pixels, so a different key is a different picture). Built-in pictures
// carry their own bytes and are not shared; screen captures are shared by ZT_CAPTURE_IMAGES.
// A file's keys are applied to one decode of it: while other keys of the file are still to come
// in the decode ahead's list, its pixels before any key (the base) are kept, charged as one copy
// of them, and each key is applied to a copy (the last, or one for which no copy fits beside the
// base, takes the base itself). The base goes once no key of the file is to come, at once when
// the file is decoded alone, and when a picture in its turn needs its room.
//
// Pixels: a picture keeps its pixels in main memory only where no texture is made of them (tools
// and tests without a texture subsystem, which read them). Where a texture is made, the pixels
// are dropped once it holds them: nothing in the player reads a picture's pixels again (the
// colour key is applied before, captures and sprites are drawn from the texture, collisions use
// boxes).
//
// Memory: a picture's pixels or its texture, 4 bytes a pixel, are charged to the ledger while it
// is held, and given back when the last reference lets go. A decode is handed what the ledger has
// room for (half of it when a texture follows: pixels and texture both exist while it is made,
// and both are charged until the pixels go), so the codec refuses from the header a picture past
// it, before allocating. The codec's own buffers (a file it reads whole, a progressive JPEG's
// coefficients, rows, libwebp's whole-image ARGB) are charged beside the pixels before they are
// taken and given back when the decode ends. The refused picture is held empty, as one whose
// bytes do not decode: the game plays on without it and only the draw differs (the runner, which
// decodes no picture, plays the same game). The refusal is counted in the ledger and the log
// names the file once, with the limit; the memory notice counts it at what it would hold (its
// texture alone, or its pixels). An allocation of the decode that fails (std::bad_alloc, a
// library's out-of-memory error) refuses the picture the same way.
//
// Failures: bytes that do not decode (a file too short for the picture its header states is
// found so before anything is charged) give an empty picture that holds nothing, shared by every
// reference to the file, whatever its colour key, while one holds it: a failing file is decoded
// once, not once a key or bank. The log names it once. A refused picture (Refused()) is not drawn.
//
// Side by side: the pictures a stage is about to finish may be decoded ahead on worker threads
// (AHEAD); each reference's Decode then takes its pixels, in the order it would have decoded them,
// waiting for them if need be, and makes the picture and its texture on the application thread
// while the workers decode the pictures after it. The log, the sharing and what is refused come
// out as when each is decoded in its turn within the list (the codec's lines of a file written
// once, with its first key's picture). Decoded alone, each key decodes its file, which needs the
// codec's buffers beside it: with the room at that margin, the keys of one decode may fit a
// picture more. Where the system gives not one worker (a pids limit, RLIMIT_NPROC), every picture
// is decoded in its turn, as with no decode ahead, and the log says so once.
//
// Application thread only; a decode ahead's workers touch only their own pictures and the ledger.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "framework/core/base/memory_ledger.hpp"
#include "framework/core/thread/worker_thread.hpp"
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
    // Whether the memory limit refused it (the ledger, or an allocation that failed): held empty,
    // and left out of the frame, where one that does not decode draws as the null texture.
    bool Refused() const noexcept { return m_refused; }
    // What this picture holds in the ledger.
    std::int64_t HeldBytes() const noexcept { return m_charge.bytes(); }

private:
    friend class QD_IMAGE_STORE;
    using KEY = std::pair<std::string, std::uint32_t>; // file name, colour key
    enum class SHARING { NONE, PICTURE, FAILURE };    // in which of the store's lists it is

    explicit QD_DECODED_IMAGE(QD_IMAGE_STORE& store) : m_store(store) {}
    // Takes `charge` as what it holds, or moves what it holds to `bytes`.
    void Hold(hvn::LedgerCharge charge) noexcept;
    void Shrink(std::int64_t bytes) noexcept;

    QD_IMAGE_STORE& m_store;
    hvn::Image m_pixels;
    std::unique_ptr<hvn::Texture> m_texture;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    hvn::LedgerCharge m_charge;
    SHARING m_sharing = SHARING::NONE;
    KEY m_key;
    bool m_refused = false;
};

// A picture a reference would decode when finished: its file's name and bytes (held by the
// reference until it has its picture), as Decode takes them.
struct QD_PICTURE_SOURCE {
    std::string name;
    std::span<const std::uint8_t> bytes;
    hvn::ImageFormat format = hvn::ImageFormat::Unspecified;
    std::uint32_t colorKey = 0;
    bool shared = true;
};
using QD_PICTURE_LIST = std::vector<QD_PICTURE_SOURCE>;

class QD_IMAGE_STORE {
public:
    // An archive's picture file larger than this is not read: twice the largest picture's pixels
    // (8192 x 8192, 256 MiB), as a PNG of 16 bits a channel stored uncompressed takes. No picture
    // file the player decodes needs more; the bytes of one within it are charged to the ledger
    // while they are held (QD_MEDIA).
    static constexpr std::int64_t kMaxFileBytes =
        std::int64_t{hvn::Image::MaxSide} * std::int64_t{hvn::Image::MaxSide} * 8;

    // The process's store, charging the process's ledger; never destroyed, so pictures may
    // outlive any owner of theirs.
    static QD_IMAGE_STORE& Instance();
    ~QD_IMAGE_STORE();
    QD_IMAGE_STORE(const QD_IMAGE_STORE&) = delete;
    QD_IMAGE_STORE& operator=(const QD_IMAGE_STORE&) = delete;

    // The picture of `bytes` with `colorKey` (0xAARRGGBB, 0 = none) keyed out. With `shared`,
    // the one already held for `name` and that key when there is one, or the failure held for
    // `name` whatever the key. Decoded ahead when a decode ahead holds its pixels.
    std::shared_ptr<const QD_DECODED_IMAGE> Decode(const std::string& name, std::span<const std::uint8_t> bytes,
                                                   hvn::ImageFormat format, std::uint32_t colorKey, bool shared);
    // The picture file at `path` (a screen capture), without colour key and not shared.
    std::shared_ptr<const QD_DECODED_IMAGE> Load(const std::string& path);
    // The empty picture of a file of `bytes` that is not read at all, being past kMaxFileBytes;
    // named once as a refused picture is.
    std::shared_ptr<const QD_DECODED_IMAGE> RefuseFile(const std::string& name, std::uint64_t bytes);

    // Pixels and textures held now by pictures, 4 bytes a pixel each.
    std::int64_t HeldBytes() const noexcept { return m_held; }
    // Pictures decoded for references so far, failed and refused ones included, a decode ahead's
    // counted when a reference takes it: the work a reference that finds no shared picture costs.
    std::int64_t Decodes() const noexcept { return m_decodes.load(std::memory_order_relaxed); }
    // Files decoded so far, on any thread, refusals from the header aside: a file's keys made from
    // one decode of it count once.
    std::int64_t FileDecodes() const noexcept { return m_fileDecodes.load(std::memory_order_relaxed); }

    // While one lives, the pictures of its list that Decode would decode have their pixels decoded
    // side by side (a worker thread a processor the process may run on, at most one a picture, in the list's
    // order), each charging the ledger before it allocates; a file's other colour keys wait for its
    // first, whose failure serves them all. A picture decoded ahead waits for its Decode. One for
    // which the ledger had no room beside the others is decoded by its Decode, in its turn: the
    // workers stop there, and what they decoded ahead of the pictures after it is let go when it
    // needs that room. What no Decode took goes with it. The list's bytes stay held until their
    // pictures are taken. One at a time, of the process's store.
    class AHEAD {
    public:
        explicit AHEAD(const QD_PICTURE_LIST& pictures);
        AHEAD(const AHEAD&) = delete;
        AHEAD& operator=(const AHEAD&) = delete;
        ~AHEAD();

    private:
        QD_IMAGE_STORE& m_store;
    };

private:
    friend class QD_DECODED_IMAGE;
    struct PIXELS;
    struct JOB;
    // A picture decoded ahead: its name, key, and for a picture not shared its bytes.
    using AHEAD_KEY = std::tuple<std::string, std::uint32_t, const std::uint8_t*>;

    explicit QD_IMAGE_STORE(hvn::MemoryLedger& ledger);
    struct BASE;
    // Decodes the pixels within what the ledger (and `gate`, when given) has room for; any thread.
    // `keepFor`: the file, whose pixels before the key are kept for its keys to come, where there is
    // room. `inTurn`: on the application thread in the picture's turn, which may let go of what was
    // decoded ahead for the room.
    PIXELS DecodePixels(hvn::IReader& reader, hvn::ImageFormat format, std::uint32_t colorKey, bool textured,
                        hvn::MemoryLedger* gate, const std::string* keepFor, bool inTurn);
    // An allocation of the decode failed: refused as one past the limit.
    static void AllocationFailed(PIXELS& pixels, const hvn::IReader& reader);
    // Moves `charge` (and `gated`) to `bytes`; in its turn, when the ledger has no room for it, lets
    // go of what was decoded ahead first, then gives back what the allocator kept.
    bool Grow(hvn::LedgerCharge& charge, hvn::LedgerCharge* gated, std::int64_t bytes, bool inTurn);
    // What was decoded ahead and kept (pixels, bases), once the workers have stopped.
    std::int64_t HeldAhead() const;
    // What the ledger holds of the resident memory past its charges beyond its floor: mostly what
    // the allocator kept of buffers freed, which it can give back.
    std::int64_t KeptFreed() const;
    void KeepBase(const std::string& name, const hvn::Image& image, hvn::MemoryLedger* gate);
    std::shared_ptr<BASE> FindBase(const std::string& name);
    void LetGoBase(const std::string& name);
    // Whether a reference of the decode ahead's list to `name` has still to take its picture.
    bool KeysToCome(const std::string& name) const;
    // The pixels of `base` keyed out: a copy, or the base itself for the file's `last` key (or when
    // there is no room for a copy beside it); nothing once the base is taken.
    std::optional<PIXELS> FromBase(BASE& base, std::uint32_t colorKey, bool textured, hvn::MemoryLedger* gate,
                                   bool last, bool inTurn);
    std::optional<PIXELS> TakeBase(BASE& base, bool textured, hvn::MemoryLedger* gate, bool last, bool inTurn);
    // The picture of decoded pixels; `refused` when they did not fit. A refused or failed file is
    // logged once.
    std::shared_ptr<QD_DECODED_IMAGE> Make(PIXELS pixels, const std::string& name, std::uint32_t colorKey, bool& refused);
    // Decodes here, in its turn, what no decode ahead holds; `file`, the shared file's name, whose
    // kept pixels it may key instead.
    std::shared_ptr<QD_DECODED_IMAGE> DecodeNow(hvn::IReader& reader, hvn::ImageFormat format, std::uint32_t colorKey,
                                                const std::string* file, const std::string& name, bool& refused);
    // Starts the workers on the list; where not one starts, names why once (NameNoWorkers) and
    // leaves every picture to its turn.
    void DecodeAhead(const QD_PICTURE_LIST& pictures);
    void NameNoWorkers(const hvn::String& reason);
    void DecodeJobs(); // a worker's loop
    // The pixels decoded ahead for `key`, once decoded; null when none are, or their decode found
    // no room.
    std::unique_ptr<PIXELS> TakeAhead(const AHEAD_KEY& key);
    // No more decodes ahead start; those under way end. `letGo`: what was decoded ahead goes too.
    void StopAhead(bool letGo);
    // In a picture's turn, once the workers have stopped: what was decoded ahead goes, for
    // `needed` bytes more than the ledger has room for.
    void LetGoAhead(std::int64_t needed);
    void EndAhead();
    void Forget(const QD_DECODED_IMAGE& picture);
    // Names a file refused for its size, `allowed` being what a file could have, once.
    void NameOversizedFile(const std::string& name, std::uint64_t bytes, std::uint64_t allowed);

    hvn::MemoryLedger& m_ledger;
    std::int64_t m_held = 0;
    std::atomic<std::int64_t> m_decodes{0};
    std::atomic<std::int64_t> m_fileDecodes{0};
    std::map<QD_DECODED_IMAGE::KEY, std::weak_ptr<QD_DECODED_IMAGE>> m_shared;
    std::map<std::string, std::weak_ptr<QD_DECODED_IMAGE>> m_failed; // by file name
    std::set<std::string> m_refusedNamed; // failed and oversized files already named in the log
    bool m_namedNoWorkers = false;        // a decode ahead without a worker was named in the log
    // The decode ahead: its pictures in order, those not yet taken, its gate (the room there was
    // when it began) and its workers, which take the pictures in order.
    std::vector<std::unique_ptr<JOB>> m_jobs;
    std::map<AHEAD_KEY, JOB*> m_ahead;
    std::map<std::string, int> m_keysToCome;                  // shared files' jobs in m_ahead
    std::map<std::string, std::shared_ptr<BASE>> m_bases;     // by file name, under m_baseLock
    std::mutex m_baseLock;
    std::unique_ptr<hvn::MemoryLedger> m_gate;
    std::vector<hvn::WorkerThread> m_workers;
    std::atomic<std::size_t> m_nextJob{0};
    std::atomic<bool> m_stopping{false};
    std::mutex m_jobLock; // the jobs' `done`
    std::condition_variable m_jobDone;
};
