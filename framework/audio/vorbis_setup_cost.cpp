#include "framework/audio/vorbis_setup_cost.hpp"

#include <algorithm>
#include <bit>
#include <string_view>
#include <utility>
#include <vector>

namespace hvn {

namespace {

// libvorbis 1.3's allocations, in bytes, each rounded up; every block also costs the allocator's
// own 16 bytes.
constexpr std::uint64_t kBlock = 16;
// The codec set-up record and vorbisfile's own state of a link.
constexpr std::uint64_t kLinkBytes = 16 * 1024 + 4 * kBlock;
// The decoder's block and transforms beyond the per-channel buffers.
constexpr std::uint64_t kDecoderBytes = 64 * 1024;
// A floor, residue or mapping record and its decoding look-up, before what grows with its counts.
constexpr std::uint64_t kPartBytes = 4 * 1024;

int ILog(std::uint64_t v) { return static_cast<int>(std::bit_width(v)); }

// The greatest r with r^dim <= entries (dim >= 1, entries >= 1): a lookup type 1 book's values.
std::uint64_t Lookup1Values(std::uint64_t entries, std::uint64_t dim) {
    const auto fits = [&](std::uint64_t r) {
        std::uint64_t power = 1;
        for (std::uint64_t i = 0; i < dim; ++i) {
            if (power > entries / r) return false;
            power *= r;
        }
        return true;
    };
    std::uint64_t low = 1, high = entries; // fits(low) holds; the answer is in [low, high]
    while (low < high) {
        const std::uint64_t mid = low + (high - low + 1) / 2;
        if (fits(mid)) low = mid;
        else high = mid - 1;
    }
    return low;
}

// The setup header's bits, read as libvorbis reads them. Running past the end is sticky (every
// later read gives -1), and libvorbis refuses such a header at the latest at its framing bit, so
// any read past the end is the header's fault.
class Bits {
public:
    explicit Bits(const ogg_packet& packet) { oggpack_readinit(&m_buffer, packet.packet, packet.bytes); }
    long read(int bits) {
        const long value = oggpack_read(&m_buffer, bits);
        if (value < 0) m_ended = true;
        return value;
    }
    void skip(std::uint64_t bits) {
        // No header holds 2^30 bits; libogg marks a step past the end by dropping its pointer.
        if (bits >= (std::uint64_t{1} << 30)) {
            m_ended = true;
            return;
        }
        oggpack_adv(&m_buffer, static_cast<int>(bits));
        if (m_buffer.ptr == nullptr) m_ended = true;
    }
    bool ended() const { return m_ended; }
    // The bytes after the ones begun, as libvorbis counts what is left before it reads a run.
    long bytesLeft() { return m_buffer.storage - oggpack_bytes(&m_buffer); }

private:
    oggpack_buffer m_buffer{};
    bool m_ended = false;
};

constexpr const char* kDamaged = "the setup header is damaged";

struct Book {
    long dim = 0;
    long entries = 0;
};

// One codebook: its fault, or null with its cost added.
const char* WalkCodebook(Bits& b, Book& book, std::uint64_t& bytes) {
    if (b.read(24) != 0x564342) return kDamaged;
    const long dim = b.read(16);
    const long entries = b.read(24);
    if (b.ended() || ILog(static_cast<std::uint64_t>(dim)) + ILog(static_cast<std::uint64_t>(entries)) > 24) {
        return kDamaged;
    }
    if (dim == 0) return "a codebook has no dimensions";
    if (entries > kMaxVorbisBookEntries) return "a codebook has more than 65,536 entries";
    // The code lengths must fill the code tree exactly (a sum of 2^-length of 1), or be one entry
    // of length 1; libvorbis refuses other books only once it sets up decoding, and a second
    // attempt then decodes with the books it left unmade.
    std::uint64_t filled = 0; // in units of 2^-32
    long used = 0, lastLength = 0;
    const auto add = [&](long length, long count) {
        filled += static_cast<std::uint64_t>(count) << (32 - length);
        used += count;
        lastLength = length;
    };
    switch (b.read(1)) {
    case 0: {
        const long sparse = b.read(1);
        if ((entries * (sparse != 0 ? 1 : 5) + 7) >> 3 > b.bytesLeft()) return kDamaged;
        for (long i = 0; i < entries; ++i) {
            if (sparse != 0 && b.read(1) == 0) continue;
            const long length = b.read(5);
            if (length < 0) return kDamaged;
            add(length + 1, 1);
        }
        break;
    }
    case 1: {
        long length = b.read(5) + 1;
        if (length == 0) return kDamaged;
        for (long i = 0; i < entries; ++length) {
            const long count = b.read(ILog(static_cast<std::uint64_t>(entries - i)));
            if (count < 0 || length > 32 || count > entries - i || (count > 0 && (count - 1) >> (length - 1) > 1)) {
                return kDamaged;
            }
            if (count > 0) add(length, count);
            i += count;
        }
        break;
    }
    default: return kDamaged;
    }
    // No used entry is a book libvorbis keeps and decodes nothing with (an encoder's unused one).
    if (used > 0 && filled != (std::uint64_t{1} << 32) && !(used == 1 && lastLength == 1)) {
        return "a codebook's code lengths do not form a code";
    }
    std::uint64_t values = 0;
    const long lookup = b.read(4);
    if (lookup == 1 || lookup == 2) {
        b.skip(64); // minimum and delta
        const long valueBits = b.read(4) + 1;
        b.read(1);
        if (b.ended()) return kDamaged;
        values = lookup == 1 ? Lookup1Values(static_cast<std::uint64_t>(entries), static_cast<std::uint64_t>(dim))
                             : static_cast<std::uint64_t>(entries) * static_cast<std::uint64_t>(dim);
        const std::uint64_t bits = values * static_cast<std::uint64_t>(valueBits);
        if ((bits + 7) >> 3 > static_cast<std::uint64_t>(b.bytesLeft())) return kDamaged;
        b.skip(bits);
    } else if (lookup != 0) {
        return kDamaged;
    }
    book = {dim, entries};
    const auto n = static_cast<std::uint64_t>(used);
    // Unpacked: the record, a length an entry, 8 bytes a value.
    bytes += 64 + 3 * kBlock + static_cast<std::uint64_t>(entries) + 8 * values;
    // Decoding: the record and first look-up table; codeword, index and length an entry used (9
    // bytes), and while it sorts them, the codewords again and the sort's pointers (12 more);
    // with values, a float for each dimension of each entry used.
    bytes += 96 + 1024 + 6 * kBlock + 21 * n + (lookup != 0 ? 4 * n * static_cast<std::uint64_t>(dim) : 0);
    return nullptr;
}

const char* WalkFloor(Bits& b, std::int64_t longBlock, std::uint64_t& bytes) {
    const long type = b.read(16);
    if (type == 0) {
        b.skip(8 + 16 + 16 + 6 + 8);
        const long count = b.read(4) + 1;
        b.skip(8 * static_cast<std::uint64_t>(std::max(count, 0L)));
        // A linear map of each block size's half, made on first use.
        bytes += kPartBytes + 4 * static_cast<std::uint64_t>(longBlock);
    } else if (type == 1) {
        const long partitions = b.read(5);
        long classes = 0;
        std::vector<long> partitionClass;
        for (long i = 0; i < partitions; ++i) {
            partitionClass.push_back(b.read(4));
            classes = std::max(classes, partitionClass.back() + 1);
        }
        std::vector<long> classDims;
        for (long i = 0; i < classes; ++i) {
            classDims.push_back(b.read(3) + 1);
            const long subclasses = b.read(2);
            if (subclasses > 0) b.read(8);
            for (long k = 0; k < (1L << std::max(subclasses, 0L)); ++k) b.read(8);
        }
        b.read(2);
        const long rangeBits = b.read(4);
        if (b.ended()) return kDamaged;
        for (const long c : partitionClass) b.skip(static_cast<std::uint64_t>(classDims[static_cast<std::size_t>(c)] * rangeBits));
        bytes += kPartBytes;
    } else {
        return kDamaged;
    }
    return b.ended() ? kDamaged : nullptr;
}

const char* WalkResidue(Bits& b, const std::vector<Book>& books, std::uint64_t& bytes) {
    const long type = b.read(16);
    if (type < 0 || type > 2) return kDamaged;
    b.skip(24 + 24 + 24);
    const long partitions = b.read(6) + 1;
    const long groupBook = b.read(8);
    if (b.ended()) return kDamaged;
    std::uint64_t stages = 0;
    for (long i = 0; i < partitions; ++i) {
        long cascade = b.read(3);
        if (b.read(1) == 1) cascade |= b.read(5) << 3;
        if (b.ended()) return kDamaged;
        stages += static_cast<std::uint64_t>(std::popcount(static_cast<unsigned long>(cascade)));
    }
    b.skip(8 * stages);
    // Decoding: a book pointer each stage, and a map from each partition value to its classes:
    // partitions^dim values of the phrase book's dimension (libvorbis refuses more values than
    // the book has entries; counted here up to a value no bound passes).
    bytes += kPartBytes + static_cast<std::uint64_t>(partitions) * (8 + kBlock) + 8 * stages;
    if (groupBook < static_cast<long>(books.size())) {
        const auto dim = static_cast<std::uint64_t>(books[static_cast<std::size_t>(groupBook)].dim);
        std::uint64_t values = 1;
        for (std::uint64_t i = 0; i < dim && values <= kMaxVorbisSetupBytes; ++i) values *= static_cast<std::uint64_t>(partitions);
        bytes += values * (8 + kBlock + 4 * dim);
    }
    return b.ended() ? kDamaged : nullptr;
}

const char* WalkMapping(Bits& b, int channels, std::uint64_t& bytes) {
    if (b.read(16) != 0) return kDamaged;
    const long submaps = b.read(1) == 1 ? b.read(4) + 1 : 1;
    if (b.read(1) == 1) {
        const long steps = b.read(8) + 1;
        const int width = ILog(static_cast<std::uint64_t>(std::max(channels - 1, 0)));
        for (long i = 0; i < steps && !b.ended(); ++i) b.skip(2 * static_cast<std::uint64_t>(width));
    }
    if (b.read(2) != 0) return kDamaged;
    if (submaps > 1) b.skip(4 * static_cast<std::uint64_t>(channels));
    b.skip(24 * static_cast<std::uint64_t>(std::max(submaps, 0L)));
    bytes += kPartBytes;
    return b.ended() ? kDamaged : nullptr;
}

} // namespace

void AddIdentificationCost(int channels, std::int64_t longBlock, VorbisHeaderCost& cost) {
    cost.channels = channels;
    cost.longBlock = longBlock;
    const auto samples = static_cast<std::uint64_t>(std::max<std::int64_t>(longBlock, 0));
    // Each channel's decoded samples, its block and a work buffer (floats of the long block);
    // both block sizes' transforms.
    cost.bytes += kLinkBytes + kDecoderBytes + static_cast<std::uint64_t>(std::max(channels, 0)) * samples * 12 + samples * 16;
}

void AddCommentCost(const ogg_packet& comments, VorbisHeaderCost& cost) {
    // Each comment takes at least its 4-byte length in the packet and costs libvorbis a copy of
    // its text with a terminator, a block of its own and a pointer and length beside it: at most
    // 13 bytes a packet byte.
    cost.bytes += 64 + 13 * static_cast<std::uint64_t>(std::max<long>(comments.bytes, 0));
}

const char* AddSetupCost(const ogg_packet& setup, VorbisHeaderCost& cost) {
    Bits b(setup);
    if (b.read(8) != 5) return kDamaged;
    for (const char c : std::string_view("vorbis")) {
        if (b.read(8) != static_cast<unsigned char>(c)) return kDamaged;
    }
    std::uint64_t bytes = 0;
    std::vector<Book> books(static_cast<std::size_t>(std::max(b.read(8) + 1, 0L)));
    if (b.ended()) return kDamaged;
    for (Book& book : books) {
        if (const char* fault = WalkCodebook(b, book, bytes)) return fault;
    }
    const long times = b.read(6) + 1;
    for (long i = 0; i < times; ++i) {
        if (b.read(16) != 0) return kDamaged;
    }
    const long floors = b.read(6) + 1;
    for (long i = 0; i < floors && !b.ended(); ++i) {
        if (const char* fault = WalkFloor(b, cost.longBlock, bytes)) return fault;
    }
    const long residues = b.read(6) + 1;
    for (long i = 0; i < residues && !b.ended(); ++i) {
        if (const char* fault = WalkResidue(b, books, bytes)) return fault;
    }
    const long mappings = b.read(6) + 1;
    for (long i = 0; i < mappings && !b.ended(); ++i) {
        if (const char* fault = WalkMapping(b, cost.channels, bytes)) return fault;
    }
    const long modes = b.read(6) + 1;
    std::vector<bool> longModes;
    for (long i = 0; i < modes && !b.ended(); ++i) {
        longModes.push_back(b.read(1) == 1);
        b.skip(16 + 16 + 8); // window, transform, mapping
    }
    if (b.read(1) != 1) return kDamaged;
    cost.longModes = std::move(longModes);
    cost.bytes += bytes + 32 * static_cast<std::uint64_t>(modes);
    return nullptr;
}

} // namespace hvn
