// Loading one 64 MB archive entry through the loader thread, against reading the same bytes from
// a plain file. The archive and the plain file are written to /tmp when the benchmark starts.
// Then a step's demo names looked up by name in a directory of the most entries.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "QD/qd_archive.hpp"
#include "QD/qd_archive_writer.hpp"
#include "QD/qd_file_reader.hpp"
#include "QD/qd_loader.hpp"

namespace {

constexpr std::size_t kEntrySize = 64u << 20;

struct Files {
    std::string archive = "/tmp/bench_archive_" + std::to_string(::getpid()) + ".dat";
    std::string plain = "/tmp/bench_archive_" + std::to_string(::getpid()) + ".bin";

    Files() {
        std::vector<std::uint8_t> bytes(kEntrySize);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + (i >> 12));
        QD_ARCHIVE_WRITER writer;
        writer.Add("project", std::vector<std::uint8_t>(16));
        writer.Add("big.bin", bytes);
        writer.Write(archive);
        std::ofstream(plain, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    ~Files() {
        std::remove(archive.c_str());
        std::remove(plain.c_str());
    }
};

const Files& TheFiles() {
    static const Files files;
    return files;
}

void BM_ArchiveEntryThroughLoader(benchmark::State& state) {
    const Files& files = TheFiles();
    QD_ARCHIVE::Mount(files.archive.c_str());
    QD_LOADER::Start();
    for (auto _ : state) {
        QD_BUFFER slot;
        const std::int32_t id = QD_ARCHIVE::LoadFile("big.bin", &slot);
        while (!QD_LOADER::IsDone(id)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        benchmark::DoNotOptimize(slot.get());
    }
    QD_LOADER::Stop();
    QD_ARCHIVE::Unmount(files.archive.c_str());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kEntrySize));
}
BENCHMARK(BM_ArchiveEntryThroughLoader)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainFileRead(benchmark::State& state) {
    const Files& files = TheFiles();
    for (auto _ : state) {
        QD_FILE_READER file(files.plain.c_str());
        auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(file.Size());
        if (!file.ReadAt(0, buffer.get(), file.Size())) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(buffer.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kEntrySize));
}
BENCHMARK(BM_PlainFileRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// The title's demo names of one step, none of them in a directory at its bound of entries.
void BM_DemoNamesInAFullDirectory(benchmark::State& state) {
    std::vector<QD_ARCHIVE_ENTRY> entries(QD_ARCHIVE::kMaxEntries);
    for (std::uint32_t i = 0; i < QD_ARCHIVE::kMaxEntries; ++i) entries[i].key = i * 2654435761u;
    const QD_ARCHIVE archive("bench.dat", 0, QD_ARCHIVE::kMaxEntries, 0, std::move(entries));
    std::vector<std::string> names;
    for (int d = 0; d < 100; ++d) names.push_back("demo" + std::to_string(100 + d).substr(1) + ".bin");
    for (auto _ : state) {
        for (const std::string& name : names) benchmark::DoNotOptimize(QD_ARCHIVE::FindEntry(&archive, name));
    }
}
BENCHMARK(BM_DemoNamesInAFullDirectory)->Unit(benchmark::kMicrosecond);

} // namespace
