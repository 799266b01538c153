// Packing the demo: its entries written into the archive, then the replay recorded on that archive
// by the headless runner and packed as the demo file.
#include <filesystem>
#include <system_error>

#include "QD/qd_archive_writer.hpp"
#include "framework/core/base/error.hpp"
#include "framework/core/text/unicode.hpp"
#include "tools/demogame/demo_game.hpp"
#include "tools/demogame/demo_replay.hpp"

namespace demogame {

std::string WriteDemoArchive(const std::string& folder, const BuildOptions& options,
                             std::vector<std::uint64_t>* demoHashes) {
    std::vector<std::pair<std::string, Bytes>> entries = BuildDemoEntries(options);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        throw hvn::Error(hvn::Unicode::FromUTF8("demogame: cannot make the folder \"" + folder + "\": " + error.message()));
    }
    const std::string path = (std::filesystem::path(folder) / kArchiveName).string();
    const auto write = [&] {
        QD_ARCHIVE_WRITER writer;
        for (const auto& [name, data] : entries) {
            writer.Add(name, data);
        }
        writer.Write(path);
    };
    write();
    if (options.demo) {
        // Recorded on the archive just written, which then gains the recording.
        DemoRecording demo = RecordDemoReplay(path, (std::filesystem::path(folder) / ".demo_recording").string(), kDemoFrames);
        entries.emplace_back(kDemoEntryName, std::move(demo.file));
        write();
        if (demoHashes != nullptr) {
            *demoHashes = std::move(demo.hashes);
        }
    }
    return path;
}

} // namespace demogame
