/*
 * The constructor takes three steps in order: hold the folder, open the lock file in it, flock
 * that file. A step that fails puts its reason in m_error and leaves m_state at its initial
 * Failed, or at HeldElsewhere when another process has the lock. The folder handle reaches
 * m_folder only once flock has succeeded.
 */
#include "shell/save_folder/zt_save_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "shell/save_folder/zt_save_place.hpp"

ZT_SAVE_LOCK::ZT_SAVE_LOCK(const std::filesystem::path& folder) : m_path(folder / ZT_SAVE_LOCK_NAME) {
    ZT_HELD_FOLDER held = ZT_OpenSaveFolder(folder, true);
    if (held.folder == nullptr) {
        m_error = held.reason;
        return;
    }
    // Read-only is enough for flock, and takes a lock file the user may not write. Non-blocking:
    // a FIFO put there opens at once, and is then refused.
    m_fd = held.folder->Open(ZT_SAVE_LOCK_NAME, O_RDONLY | O_CREAT | O_NONBLOCK | O_NOCTTY, 0666);
    if (m_fd < 0) {
        m_error = "open " + m_path.string() + ": " +
                  (errno == ELOOP ? std::string("a link stands there, and is not followed") : std::strerror(errno));
        return;
    }
    struct stat info {};
    // Checked on the open descriptor, not by name, so the file examined is the very one flock
    // locks.
    if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        m_error = "open " + m_path.string() + ": not a regular file";
        return;
    }
    int result = 0;
    while ((result = ::flock(m_fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (result == 0) {
        m_state = STATE::Held;
        m_folder = std::move(held.folder);
    } else if (errno == EWOULDBLOCK) {
        m_state = STATE::HeldElsewhere;
        m_error = "flock " + m_path.string() + ": held by another process";
    } else {
        m_error = "flock " + m_path.string() + ": " + std::strerror(errno);
    }
}

ZT_SAVE_LOCK::~ZT_SAVE_LOCK() {
    // The early returns after a successful open leave the descriptor to be closed here; -1 means
    // none was opened.
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}
