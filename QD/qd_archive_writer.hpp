#pragma once
// QD_ARCHIVE_WRITER: builds a data archive in the format the player mounts. Entries keep the order
// they were added in (the first is the project data) and their data follows the directory back to
// back, inverted. Header words 0 and 3 and each entry's second size and flags are written as 0.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QD_ARCHIVE_WRITER {
public:
    // Adds an entry named as the player will ask for it (case and separators count). Names are
    // not checked for repeats: the player reads the first entry with a given key.
    void Add(std::string_view name, std::span<const std::uint8_t> data);

    // The whole archive file. Throws hvn::Error when it would pass the format's 4 GiB offsets.
    std::vector<std::uint8_t> Image() const;
    // Writes Image() to `path` through a temporary file renamed over it, so an existing archive
    // stays whole until the new one is complete. Throws hvn::Error naming the path on failure.
    void Write(const std::string& path) const;

private:
    struct Entry {
        std::string name;
        std::vector<std::uint8_t> data;
    };
    std::vector<Entry> m_entries;
};
