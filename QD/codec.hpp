#pragma once
// CODEC: the byte codec interface behind the player's compressed files, and CODEC_BUFFER, the
// growable byte array with a read/write position that codecs read from and write into.
#include <cstddef>
#include <cstdint>
#include <vector>

// Codecs read their input from position 0 to its end and write their output from position 0;
// after a call the output holds exactly the bytes produced and its position is 0.
struct CODEC_BUFFER {
    std::vector<std::uint8_t> bytes;
    std::size_t position = 0;

    std::size_t Size() const noexcept { return bytes.size(); }
    std::size_t Remaining() const noexcept { return bytes.size() - position; }
    std::uint8_t* Here() noexcept { return bytes.data() + position; }
    const std::uint8_t* Here() const noexcept { return bytes.data() + position; }

    // Makes sure at least n bytes lie after the position, growing the buffer when needed.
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
