#pragma once
// LZ4: the codec of the player's compressed container. Encode writes the word 0, the input
// length and one LZ4 frame (64 KB independent blocks, no checksums, no content size,
// high-compression level 9). Decode accepts only a complete frame whose content has exactly
// the stored length (below 1 GiB, or the reader's own limit).
#include <cstddef>

#include "QD/codec.hpp"

class LZ4 : public CODEC {
public:
    // Content of this many bytes or more is refused: the decoder would never accept it.
    static constexpr std::size_t kMaxLength = 0x40000000;

    // Decode refuses, before decoding, a length word above maxContent (kMaxLength - 1 at most):
    // each reader passes the largest content it can use.
    explicit LZ4(std::size_t maxContent = kMaxLength - 1) noexcept
        : m_maxContent(maxContent < kMaxLength ? maxContent : kMaxLength - 1) {}

    // The largest stored container (length words and frame) of content bytes.
    static std::size_t StoredBound(std::size_t content) noexcept;
    // The most content a stored container of stored bytes can hold: an LZ4 sequence writes at
    // most 255 bytes for each byte it reads, so a length word past this is a damaged file.
    static constexpr std::size_t ContentBound(std::size_t stored) noexcept { return stored * 256; }

    // Throws CODEC::ERR_ENCODE on any library error or content of kMaxLength bytes or more.
    void Encode(CODEC_BUFFER& input, CODEC_BUFFER& output) override;
    // Throws CODEC::ERR_DECODE on a bad header, a length word above the content limit or above what
    // the stored bytes can hold (ContentBound), a library
    // error (its name is logged as a warning), a frame cut short, or content longer or
    // shorter than the length word. The output is sized once from the length word.
    void Decode(CODEC_BUFFER& input, CODEC_BUFFER& output) override;

private:
    std::size_t m_maxContent;
    std::size_t m_result = 0; // last result code of the LZ4 library
};
