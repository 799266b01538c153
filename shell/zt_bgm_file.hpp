#pragma once
// ZT_BGM_FILE: where a music stream's bytes come from: its own stream of the archive file that
// holds the music's entry (bytes inverted, reads bounded by the entry), or the disk file itself
// when no archive is mounted. The kind is fixed when the source is opened, so a later mount or
// unmount does not change how an open stream is read.
//
// The Bgm* functions are libvorbisfile's I/O callbacks (ov_callbacks) over a source. A source is
// used by one thread at a time.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "QD/qd_archive_entry.hpp"

class QD_ARCHIVE;

struct ZT_BGM_FILE {
    std::FILE* stream = nullptr;
    std::int64_t position = 0; // within the entry (archive sources)
    QD_ARCHIVE_ENTRY entry{};
    std::shared_ptr<const QD_ARCHIVE> archive; // null: a disk file read as it is
};

// With archives mounted: the first mounted archive's entry named `name` (the archive lock is taken
// for the look-up only); with none mounted: the disk file. Null when there is no such entry or
// the file does not open.
ZT_BGM_FILE* ZT_OpenBgmFile(const char* name);

std::size_t BgmFileRead(void* destination, std::size_t size, std::size_t count, void* source);
int BgmFileSeek(void* source, std::int64_t offset, int origin);
// Closes the stream and deletes the source.
int BgmFileClose(void* source);
long BgmFileTell(void* source);
