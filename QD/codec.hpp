#pragma once
// CODEC: the byte codec interface behind the player's compressed files, and CODEC_BUFFER, the
// growable byte array with a read/write position that codecs read from and write into.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// An allocator whose construction without a value leaves the element uninitialised: a decoder
// sizes its output once and then writes every byte, so zero-filling it first only costs time.
template <class T>
struct QD_UNINIT_ALLOCATOR : std::allocator<T> {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = QD_UNINIT_ALLOCATOR<U>;
    };
    QD_UNINIT_ALLOCATOR() = default;
    template <class U>
    QD_UNINIT_ALLOCATOR(const QD_UNINIT_ALLOCATOR<U>&) noexcept {}

    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// Bytes of a codec's input or output; resize leaves new bytes unset.
using QD_BYTES = std::vector<std::uint8_t, QD_UNINIT_ALLOCATOR<std::uint8_t>>;

// Codecs read their input from position 0 to its end and write their output from position 0;
// after a call the output holds exactly the bytes produced and its position is 0.
struct CODEC_BUFFER {
    QD_BYTES bytes;
    std::size_t position = 0;

    std::size_t Size() const noexcept { return bytes.size(); }
    std::size_t Remaining() const noexcept { return bytes.size() - position; }
    std::uint8_t* Here() noexcept { return bytes.data() + position; }
    const std::uint8_t* Here() const noexcept { return bytes.data() + position; }

    // Makes sure at least n bytes lie after the position, growing the buffer when needed (the
    // new bytes are unset).
    void EnsureRoom(std::size_t n);
    // Little-endian word at the position; the position advances by 4.
    void WriteWord(std::uint32_t word);
    // False when fewer than 4 bytes remain.
    bool ReadWord(std::uint32_t& word) noexcept;
};

class CODEC {
public:
    // Thrown by Encode and Decode.
    enum ERR : int {
        ERR_ENCODE = 0,
        ERR_DECODE = 1,
    };

    virtual ~CODEC() = default;
    // The base codec does nothing.
    virtual void Encode(CODEC_BUFFER& input, CODEC_BUFFER& output);
    virtual void Decode(CODEC_BUFFER& input, CODEC_BUFFER& output);
};
