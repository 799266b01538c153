#pragma once
// Shared set-up of the archive tests: a scratch folder, archives written into it, and a loader
// left as found (thread stopped, archives unmounted) after every test.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "QD/qd_archive.hpp"
#include "QD/qd_archive_writer.hpp"
#include "QD/qd_loader.hpp"
#include "tests/support/scratch_subfolder.hpp"
#include "wait_until.hpp"

namespace qd_test {
using Bytes = std::vector<std::uint8_t>;
}
using qd_test::Bytes;

class ArchiveFixture : public testing::Test {
protected:
    void TearDown() override {
        QD_LOADER::Stop();
        for (const std::string& path : m_mounted) QD_ARCHIVE::Unmount(path.c_str());
    }

    // For death tests: their child process runs SetUp but never TearDown, so it removes its own
    // scratch folder before it exits.
    [[noreturn]] void ExitRemovingScratch(int code) {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
        std::exit(code);
    }

    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }

    std::string WriteFile(const std::string& name, const Bytes& bytes) const {
        const std::string path = PathOf(name);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    static Bytes Image(const std::vector<std::pair<std::string, Bytes>>& entries) {
        QD_ARCHIVE_WRITER writer;
        for (const auto& [name, data] : entries) writer.Add(name, data);
        return writer.Image();
    }

    // Mounts through the fixture so that TearDown unmounts it.
    bool Mount(const std::string& path) {
        m_mounted.push_back(path);
        return QD_ARCHIVE::Mount(path.c_str());
    }

    std::string MountArchive(const std::string& file, const std::vector<std::pair<std::string, Bytes>>& entries) {
        const std::string path = WriteFile(file, Image(entries));
        EXPECT_TRUE(Mount(path));
        return path;
    }

    static void SetWord(Bytes& image, std::size_t offset, std::uint32_t value) {
        std::memcpy(image.data() + offset, &value, sizeof(value));
    }

    static std::uint32_t Word(const Bytes& image, std::size_t offset) {
        std::uint32_t value;
        std::memcpy(&value, image.data() + offset, sizeof(value));
        return value;
    }

    // Waits the way the asset managers do: poll, sleeping 1 ms between polls.
    static void WaitFor(std::int32_t id) {
        qd_test::WaitUntil([id] { return QD_LOADER::IsDone(id); }, "the loader request");
    }

    static Bytes Contents(const QD_BUFFER& buffer, std::size_t size) {
        return Bytes(buffer.get(), buffer.get() + size);
    }

    hvn::test::ScratchSubfolder m_scratch{"qd_archive"};
    const std::filesystem::path m_dir = m_scratch.path;
    std::vector<std::string> m_mounted;
};
