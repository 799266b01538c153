#pragma once
// Image file formats and the settings of the format-specific encoders.
#include <functional>

#include "framework/core/base/types.hpp"

namespace hvn {

// A cap on what a decode may allocate for its pixels: width x height x 4 bytes (RGBA). A codec
// tests it with the header's size, before it allocates anything of that size, and refuses a
// picture past it without a log line of its own: the caller knows which picture it was and says
// so once. The refusal is noted here, and so is what an admitted picture was given, which its
// decode spent even when the data then failed.
//
// The codecs that hand a library the whole file read it into memory first: its size is tested
// against the same cap before it is read (`admitsData`), so a file past it is never read.
//
// Where the caller counts its memory as it is taken (decodes side by side each taking from what
// is left), `reserve` is asked for what the cap admits, before it is allocated: the file's copy,
// the pixels, or the decode's own work (what the library allocates on the way besides the pixels:
// whole-image coefficient or sample buffers, rows), each in all, so a codec may ask again for the
// same kind; false refuses the picture as one past the cap. The work is asked for from the
// header, after the pixels and before the library allocates it, and is the caller's to give back
// when the decode ends. The cap itself bounds the pixels alone: a codec's work is a bounded
// multiple of them (at most twice, a whole-image buffer of four-component coefficients).
//
// An allocation that fails during the decode (the library's out-of-memory error) is noted as a
// refusal too (`allocationFailed`): the machine, not the cap, had no room.
struct ImageDecodeLimit {
    enum class Holding { FileCopy, Pixels, Work };

    uint64 maxBytes = ~uint64{0};
    std::function<bool(uint64 bytes, Holding what)> reserve = nullptr;
    bool refused = false;
    bool refusedData = false;      // refused for the size of its file, not of its pixels
    bool allocationFailed = false; // refused for an allocation that failed
    uint64 neededBytes = 0;   // what the refused picture (or its file read whole) would have taken
    uint64 admittedBytes = 0; // what the admitted picture takes
    uint64 workBytes = 0;     // the decode's own work, asked for or (refused) that would have been

    // A file this small is read whatever the cap: a small picture's headers and tables may
    // outweigh its pixels.
    static constexpr uint64 AlwaysReadBytes = uint64{1} << 20;

    // Whether `bytes` of the file may be read whole into memory; notes the refusal when not.
    bool admitsData(uint64 bytes) noexcept {
        if ((bytes <= maxBytes || bytes <= AlwaysReadBytes) && (!reserve || reserve(bytes, Holding::FileCopy))) {
            return true;
        }
        refused = true;
        refusedData = true;
        neededBytes = bytes;
        return false;
    }

    // Whether width x height RGBA pixels fit; notes the refusal when they do not.
    bool admits(uint64 width, uint64 height) noexcept {
        // Divided rather than multiplied: header sides may be anything up to 32 bits.
        const uint64 pixels = maxBytes / 4;
        const uint64 bytes = width * height * 4; // at most maxBytes when admitted
        if ((width == 0 || height == 0 || height <= pixels / width) && (!reserve || reserve(bytes, Holding::Pixels))) {
            admittedBytes = bytes;
            return true;
        }
        refused = true;
        neededBytes = bytes;
        return false;
    }

    // Whether the decode's own work of `bytes` in all may be taken beside the admitted pixels;
    // notes the refusal (of the pixels, with this work) when not.
    bool admitsWork(uint64 bytes) noexcept {
        workBytes = bytes;
        if (!reserve || reserve(bytes, Holding::Work)) return true;
        refused = true;
        neededBytes = admittedBytes;
        return false;
    }

    // Notes that an allocation of the decode failed: refused, for `bytes` of pixels.
    void failAllocation() noexcept {
        refused = true;
        allocationFailed = true;
        neededBytes = admittedBytes;
    }
};

// Unspecified means "no format" as a result and "detect it" as an argument. DDS, JPEG2000 and
// TIFF have no codec: asking for them behaves like asking for a format nobody handles.
enum class ImageFormat : int32 {
    Unspecified = 0,
    Unknown = 0,
    DDS = 1,
    PNG = 2,
    JPEG = 3,
    JPEG2000 = 4,
    BMP = 5,
    WebP = 6,
    GIF = 7,
    TIFF = 8,
    TGA = 9,
    PPM = 10,
};

// Bit set of PNG row filters, with libpng's values; handed to the encoder unchanged.
enum class PNGFilter : int32 {
    None = 0x08,
    Sub = 0x10,
    Up = 0x20,
    Average = 0x40,
    Paeth = 0x80,
    All = 0xF8,
};

constexpr PNGFilter operator|(PNGFilter a, PNGFilter b) noexcept {
    return static_cast<PNGFilter>(static_cast<int32>(a) | static_cast<int32>(b));
}

// The Netpbm variant to write.
enum class PPMType : int32 {
    P1 = 0, // bitmap, text
    P2 = 1, // greymap, text
    P3 = 2, // pixmap, text
    P4 = 3, // bitmap, binary
    P5 = 4, // greymap, binary
    P6 = 5, // pixmap, binary
};

// The WebP encoder's effort: more is slower and smaller.
enum class WebPMethod : int32 {
    Fast = 0,
    Default = 1,
    Quality = 2,
    MostQuality = 3,
};

} // namespace hvn
