#include "tests/QD/archive_fixture.hpp"
#include "tests/support/death_test_deadline.hpp"
#include "tests/support/thread_wait.hpp"

#include <atomic>

#include <unistd.h>

namespace loader_test {

using ArchiveLoader = ArchiveFixture;

constexpr std::int32_t kNeverIssued = 2'000'000'000;

// Exit code 0 when the first two requests of the process get ids 1 and 2.
int FirstIds(const std::string& path) {
    QD_ARCHIVE::Mount(path.c_str());
    QD_BUFFER a;
    QD_BUFFER b;
    const std::int32_t first = QD_ARCHIVE::Request("x", &a, true);
    const std::int32_t second = QD_ARCHIVE::LoadFile("x", &b);
    return first == 1 && second == 2 ? 0 : 1;
}

// Mounts and unmounts one archive over and over on a thread of its own, until destroyed.
class MountToggler {
public:
    explicit MountToggler(std::string path)
        : m_path(std::move(path)), m_thread("the thread that mounts and unmounts", [this] {
              while (!m_done) {
                  QD_ARCHIVE::Mount(m_path.c_str());
                  QD_ARCHIVE::Unmount(m_path.c_str());
              }
          }) {}
    ~MountToggler() {
        m_done = true;
        m_thread.join();
    }

private:
    std::string m_path;
    std::atomic<bool> m_done = false;
    hvn::test::TestThread m_thread;
};

// Leaves the loader running with requests queued.
void LeaveWork(const std::string& path) {
    static QD_BUFFER slots[50];
    QD_ARCHIVE::Mount(path.c_str());
    QD_LOADER::Start();
    for (QD_BUFFER& slot : slots) QD_ARCHIVE::LoadFile("x", &slot);
}

TEST_F(ArchiveLoader, IdsCountFromOneInAFreshProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // re-runs this test alone in a new process
    const std::string path = WriteFile("game.dat", Image({{"x", {1}}}));
    EXPECT_EXIT((hvn::test::EndChildAfter("the first requests of a fresh process"), ExitRemovingScratch(FirstIds(path))),
                testing::ExitedWithCode(0), "");
}

TEST_F(ArchiveLoader, IsDoneForNothingAndForUnknownIds) {
    EXPECT_TRUE(QD_LOADER::IsDone(-1));
    EXPECT_TRUE(QD_LOADER::IsDone(kNeverIssued));
    QD_LOADER::Start();
    EXPECT_TRUE(QD_LOADER::IsDone(-1));
    EXPECT_TRUE(QD_LOADER::IsDone(kNeverIssued));
}

// Without a thread, each poll of a pending id serves the oldest request, so the order of service
// shows deterministically: A before B, one per pass.
TEST_F(ArchiveLoader, ServesOldestFirstOnePerPass) {
    MountArchive("game.dat", {{"a", {1}}, {"b", {2}}});
    QD_BUFFER slotA, slotB;
    const std::int32_t a = QD_ARCHIVE::LoadFile("a", &slotA);
    const std::int32_t b = QD_ARCHIVE::LoadFile("b", &slotB);
    ASSERT_EQ(b, a + 1);
    EXPECT_FALSE(QD_LOADER::IsDone(b)); // this pass served A
    EXPECT_TRUE(QD_LOADER::IsDone(a));
    EXPECT_EQ(slotA[0], 1);
    EXPECT_TRUE(QD_LOADER::IsDone(b));
    EXPECT_EQ(slotB[0], 2);
}

TEST_F(ArchiveLoader, ThreadServesRequestsInOrder) {
    std::vector<std::pair<std::string, Bytes>> entries;
    for (int i = 0; i < 8; ++i) entries.push_back({"e" + std::to_string(i), Bytes(64, std::uint8_t(i))});
    MountArchive("game.dat", entries);
    QD_BUFFER slots[8];
    std::int32_t ids[8];
    for (int i = 0; i < 8; ++i) ids[i] = QD_ARCHIVE::LoadFile(entries[i].first.c_str(), &slots[i]);

    QD_LOADER::Start();
    for (int i = 7; i >= 0; --i) {
        WaitFor(ids[i]);
        // Once a request is done, every earlier one is done as well.
        for (int j = 0; j < i; ++j) EXPECT_TRUE(QD_LOADER::IsDone(ids[j]));
    }
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Contents(slots[i], 64), entries[i].second);
}

TEST_F(ArchiveLoader, StartAndStopCanRepeat) {
    QD_LOADER::Stop(); // never started: returns at once
    MountArchive("game.dat", {{"x", {5, 6}}});
    for (int round = 0; round < 3; ++round) {
        QD_LOADER::Start();
        QD_LOADER::Start(); // already running: no second thread
        QD_BUFFER slot;
        ASSERT_NE(QD_ARCHIVE::Request("x", &slot, true), -1);
        EXPECT_EQ(Contents(slot, 2), (Bytes{5, 6}));
        QD_LOADER::Stop();
        QD_LOADER::Stop();
    }
}

TEST_F(ArchiveLoader, WaitingWithoutAThreadDoesNotHang) {
    MountArchive("game.dat", {{"a", {1, 2}}, {"b", {3}}});
    QD_BUFFER first, second;
    const std::int32_t queued = QD_ARCHIVE::LoadFile("a", &first);
    ASSERT_NE(QD_ARCHIVE::Request("b", &second, true), -1);
    EXPECT_TRUE(QD_LOADER::IsDone(queued)); // served first, on the way
    EXPECT_EQ(Contents(first, 2), (Bytes{1, 2}));
    EXPECT_EQ(second[0], 3);
}

TEST_F(ArchiveLoader, RequestsQueuedBeforeStartAreServedByTheThread) {
    MountArchive("game.dat", {{"x", {9}}});
    QD_BUFFER slot;
    const std::int32_t id = QD_ARCHIVE::LoadFile("x", &slot);
    QD_LOADER::Start();
    WaitFor(id);
    EXPECT_EQ(slot[0], 9);
}

// A read that fails (archive gone or cut short after mounting) completes the request with an
// empty slot, with the thread and without it, for allocated and for caller buffers.
TEST_F(ArchiveLoader, FailedReadCompletesWithEmptySlot) {
    struct Case {
        const char* what;
        bool thread;
        bool callerBuffer;
        void (*damage)(const std::string& path);
    };
    const auto removeFile = [](const std::string& path) { ::unlink(path.c_str()); };
    const auto cutShort = [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 60), 0); };
    const Case cases[] = {
        {"removed, polled", false, false, removeFile},
        {"removed, thread", true, false, removeFile},
        {"cut short, polled", false, true, cutShort},
        {"cut short, thread", true, true, cutShort},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = MountArchive("game" + std::to_string(n++) + ".dat",
                                              {{"a", {1, 2, 3, 4}}, {"b", Bytes(32, 7)}});
        if (c.thread) QD_LOADER::Start();
        c.damage(path);
        QD_BUFFER slot;
        if (c.callerBuffer) slot = std::make_unique<std::uint8_t[]>(32);
        const std::int32_t id = QD_ARCHIVE::LoadFile("b", &slot);
        ASSERT_NE(id, -1) << c.what;
        WaitFor(id);
        EXPECT_EQ(slot, nullptr) << c.what;
        QD_LOADER::Stop();
        QD_ARCHIVE::Unmount(path.c_str());
    }
}

TEST_F(ArchiveLoader, UnmountLeavesQueuedRequestsIntact) {
    const std::string path = MountArchive("game.dat", {{"x", {4, 5, 6}}});
    QD_BUFFER slot;
    const std::int32_t id = QD_ARCHIVE::LoadFile("x", &slot);
    QD_ARCHIVE::Unmount(path.c_str());
    QD_LOADER::Start();
    WaitFor(id);
    EXPECT_EQ(Contents(slot, 3), (Bytes{4, 5, 6}));
}

// Mounting and unmounting on one thread while another loads: every answer is one that a
// consistent registry gives, and the thread sanitizer sees every shared word under the lock.
TEST_F(ArchiveLoader, MountAndLoadFromTwoThreads) {
    const std::string loose = WriteFile("loose.bin", Bytes(10, 0x33));
    MountArchive("fixed.dat", {{"fixed", Bytes(16, 0x11)}});
    const std::string toggled = WriteFile("toggled.dat", Image({{loose, Bytes(20, 0x22)}}));
    QD_LOADER::Start();

    const MountToggler mounter(toggled);
    for (int i = 0; i < 200; ++i) {
        QD_BUFFER fixed;
        WaitFor(QD_ARCHIVE::LoadFile("fixed", &fixed));
        ASSERT_EQ(Contents(fixed, 16), Bytes(16, 0x11));
        const std::int32_t size = QD_ARCHIVE::GetFileSize(loose.c_str());
        EXPECT_TRUE(size == 0 || size == 20) << size; // "fixed.dat" stays mounted
        QD_BUFFER entry;
        const std::int32_t id = QD_ARCHIVE::LoadFile(loose.c_str(), &entry);
        WaitFor(id);
        if (id != -1) {
            EXPECT_EQ(Contents(entry, 20), Bytes(20, 0x22));
        }
    }
}

TEST_F(ArchiveLoader, LooseOrArchiveIsDecidedUnderTheLock) {
    const std::string loose = WriteFile("loose.bin", Bytes(10, 0x33));
    const std::string toggled = WriteFile("toggled.dat", Image({{loose, Bytes(20, 0x22)}}));
    const MountToggler mounter(toggled);
    for (int i = 0; i < 200; ++i) {
        const std::int32_t size = QD_ARCHIVE::GetFileSize(loose.c_str());
        EXPECT_TRUE(size == 10 || size == 20) << size;
        QD_BUFFER bytes;
        const std::int32_t id = QD_ARCHIVE::LoadFile(loose.c_str(), &bytes);
        WaitFor(id); // no thread: the polls serve it
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(bytes[0], id == -1 ? 0x33 : 0x22);
    }
}

// At exit the loader stops its thread and frees what is left, with requests still queued.
TEST_F(ArchiveLoader, ExitWithWorkLeft) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string path = WriteFile("game.dat", Image({{"x", Bytes(1000, 1)}}));
    EXPECT_EXIT((hvn::test::EndChildAfter("an exit with the loader's work left"), LeaveWork(path), ExitRemovingScratch(0)),
                testing::ExitedWithCode(0), "");
}

} // namespace loader_test
