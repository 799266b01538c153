#pragma once
// ZT_SAVE_SNAPSHOT: score.bin as the game thread last had it, for an end that thread does not
// reach (a step still running when the process is asked to end): another thread then writes it.
// Each save makes its own image the snapshot before it writes, so the snapshot is never older than
// the file. The lock is held only to hand an image over, never through a write: the fallback waits
// for nothing the game thread may be held in. A save under way when it comes writes the image the
// fallback writes too, each through a file of its own beside score.bin; their swaps into place
// take turns, so the second replaces the first's file as this run's own. Once the shutdown's save is
// written the fallback writes nothing (the watch may then end the process: a save it would cut
// was finished), and once the fallback has begun the game thread writes no more, the shutdown's
// save included. A save the player asks for during play (SaveDuringPlay) never counts as the
// shutdown's. The fallback's write does not wait for the disk (COMPRESSED_FILE_FLUSH::Unflushed):
// the watch ends the process a second after it begins, which a busy disk's flush can outlast, and
// the save would be cut; the system writes the file out once the process has ended.
//
// Every write replaces only the file this run knows at the save's name: the one its load read
// (or nothing, when there was none), then the one it last wrote. Anything else there is kept
// aside first (ZT_SAVE_FOLDER::WriteScore).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "QD/compressed_file.hpp"
#include "shell/save_folder/zt_save_folder.hpp"

class ZT_SAVE_SNAPSHOT {
public:
    using OLD_FILE = ZT_OLD_FILE;
    using IMAGE = ZT_SAVE_IMAGE;
    // Writes an image, logging under logName, waiting for the disk as flush says; false (logged)
    // on failure.
    using WRITER = std::function<bool(const IMAGE& image, const std::string& logName, COMPRESSED_FILE_FLUSH flush)>;

    enum class FALLBACK {
        Written, // the snapshot is in the file
        Failed,  // it could not be written (logged), or none was stored
        Skipped, // the shutdown's own save is written: nothing more
    };

    // Without a writer, images are written by folder's WriteScore (a folder of its own when none
    // is given; it must outlive the snapshot).
    explicit ZT_SAVE_SNAPSHOT(WRITER writer = {}, ZT_SAVE_FOLDER* folder = nullptr);
    ZT_SAVE_SNAPSHOT(const ZT_SAVE_SNAPSHOT&) = delete;
    ZT_SAVE_SNAPSHOT& operator=(const ZT_SAVE_SNAPSHOT&) = delete;

    // Game thread: the image to write should the game thread's own save not come.
    void Store(IMAGE image);
    // Game thread, its own save: stores the image and writes it. False when the write fails, or
    // (logged) when the fallback has already begun: the process is ending.
    bool Save(IMAGE image, const std::string& logName);
    // Game thread, a save between the game's own (the options window's): as Save while play goes
    // on. Once the shutdown has begun (Close) it only stores the image, which the shutdown's save
    // writes next: written by itself it would end the fallback before that save is. True when
    // written or so left to the shutdown's save.
    bool SaveDuringPlay(IMAGE image, const std::string& logName);
    // Game thread: the shutdown's save comes next; once it is written, the fallback writes
    // nothing.
    void Close();
    // Any thread: writes the snapshot as the game thread's save would (without waiting for a save
    // under way, nor for the disk), unless the shutdown's save (the first after Close) is written.
    FALLBACK WriteFallback();

private:
    enum class STATE { Open, Closed, ShutdownSaved, FallbackRan };

    // Save and SaveDuringPlay; only a save that may be the shutdown's moves Closed on.
    bool SaveImage(IMAGE image, const std::string& logName, bool mayBeTheShutdowns);

    std::unique_ptr<ZT_SAVE_FOLDER> m_ownFolder;
    ZT_SAVE_FOLDER& m_folder;
    const WRITER m_writer;
    mutable std::mutex m_mutex;
    // Shared with a write under way; none before the first store.
    std::shared_ptr<const IMAGE> m_image;
    STATE m_state = STATE::Open;
};
