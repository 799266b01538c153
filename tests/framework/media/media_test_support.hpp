#pragma once
// Shared helpers of the media tests: sample images, byte buffers as readers and writers,
// a writer that fails on purpose, temporary folders and running external programs.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "framework/core/io/binary_writer.hpp"
#include "framework/core/io/byte_array.hpp"
#include "framework/core/io/memory_writer.hpp"
#include "framework/core/io/iwriter.hpp"
#include "framework/media/image.hpp"
#include "framework/media/image_codec.hpp"
#include "test_engine.hpp"
#include "tests/support/child_wait.hpp"
#include "tests/support/scratch_subfolder.hpp"

extern char** environ;

#include "tests/framework/core/failing_writer.hpp"

namespace hvn::test {

using Bytes = std::vector<uint8>;

// Every channel varies, alpha included, so a channel mix-up shows.
inline Image Pattern(int32 width, int32 height, uint32 seed = 1) {
    Image image(static_cast<std::size_t>(width), static_cast<std::size_t>(height));
    std::mt19937 random(seed);
    for (int32 y = 0; y < height; ++y) {
        for (int32 x = 0; x < width; ++x) {
            image[y][x] = Color(static_cast<uint8>(x * 7 + y), static_cast<uint8>(y * 13 + x * 3),
                                static_cast<uint8>(random()), static_cast<uint8>(255 - x * 5 - y));
        }
    }
    return image;
}

inline Image Opaque(Image image) {
    image.forEachPixel([](Color& c) { c.a = 255; });
    return image;
}

// The largest difference of any channel of any pixel; the images must have the same size.
inline int MaxDifference(const Image& a, const Image& b) {
    int worst = 0;
    for (std::size_t i = 0; i < a.num_pixels() && i < b.num_pixels(); ++i) {
        const Color& p = a.asArray()[i];
        const Color& q = b.asArray()[i];
        worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)});
    }
    return worst;
}

inline ByteArray Reader(const Bytes& bytes) {
    ByteArray reader;
    reader.create(bytes.data(), bytes.size());
    return reader;
}

inline Bytes ToBytes(const ByteArray& array) {
    const auto* begin = reinterpret_cast<const uint8*>(array.data());
    return Bytes(begin, begin + array.size());
}

// Encodes into memory; empty when the codec fails.
inline Bytes Encode(const IImageFormat& codec, const Image& image) {
    MemoryWriter writer;
    if (!codec.encode(image, writer)) return {};
    return ToBytes(writer.takeByteArray());
}

inline Image Decode(const IImageFormat& codec, const Bytes& bytes) {
    ByteArray reader = Reader(bytes);
    return codec.decode(reader);
}

// The codec gives the empty image for the bytes and logs exactly one fail line from `function`
// ("ImageFormat_XXX::decode()").
inline void ExpectRejected(const IImageFormat& codec, const Bytes& bytes, const std::string& function) {
    LogLines log;
    EXPECT_TRUE(Decode(codec, bytes).isEmpty());
    const Array<String> lines = log.lines(LogKind::Fail);
    ASSERT_EQ(lines.size(), 1u);
    const std::string line = lines[0].toUTF8();
    EXPECT_EQ(line.rfind("❌ " + function + ": ", 0), 0u) << line;
}

// The same, for one reason: the fail line must be exactly "❌ function: reason".
inline void ExpectRejected(const IImageFormat& codec, const Bytes& bytes, const std::string& function,
                           const std::string& reason) {
    LogLines log;
    EXPECT_TRUE(Decode(codec, bytes).isEmpty());
    const Array<String> lines = log.lines(LogKind::Fail);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].toUTF8(), "❌ " + function + ": " + reason);
}

// Fills a memory writer through the encoder; the bytes, empty when it failed.
template <class Encoder>
Bytes EncodeWith(Encoder&& encoder) {
    MemoryWriter writer;
    if (!encoder(static_cast<IWriter&>(writer))) return {};
    return ToBytes(writer.takeByteArray());
}

inline Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline FilePath ToFilePath(const std::filesystem::path& path) {
    const std::string text = path.string();
    return FilePath(text.begin(), text.end());
}

// Runs the program with the arguments (no shell, standard output discarded) and returns its
// exit status, -1 when it could not start or did not end within a minute (killed; the test fails).
inline int Run(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    const int status = WaitForChild(pid, argv[0]);
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace hvn::test
