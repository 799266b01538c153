// The project data's road from an archive into QD_PROJECT, and the media protocol over the archive.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <mutex>

#include "QD/qd_loader.hpp"
#include "QD/qd_media.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_sound.hpp"
#include "QD/qd_stage.hpp"
#include "archive_fixture.hpp"
#include "framework/core/base/memory_ledger.hpp"
#include "tests/framework/media/test_engine.hpp"
#include "tests/support/fresh_process.hpp"
#include "wait_until.hpp"

namespace {

// The project data as the kit's editor writes it: root keys, the four settings children and the
// managers, each manager saved by its own Save into its MNG_%02d_%04d child.
Bytes ArchivedProjectImage() {
    QD_NODE root;
    root.WriteString("TITLE", "\x83\x56\x83\x85\x81\x5B\x83\x5E\x81\x5B"); // code page 932
    root.WriteInt("QDDVER", 3);
    root.WriteInt("FPS", 30);
    // Above the limit, so that the load has to clamp it to 10000.
    root.WriteInt("MAXNORMAL", 20000);
    root.WriteFloat("GRAVITYY", 4.5f);
    root.WriteBool("STEAM", true);
    root.WriteInt("DEBUGTAMA", 3);
    root.WriteInt("DEFSEEXP", 2);
    root.WriteInt("DEFSTAGE", 1);
    root.WriteString("SYSSTR0_007", "seven");

    QD_NODE* stage = root.CreateChild("STAGE");
    stage->WriteInt("STAGETITLE", 1);
    stage->WriteInt("STAGENUM", 2);
    stage->WriteInt("STAGE0000", 1);
    // Managers are referred to by GUID alone, so data can name one of the wrong kind. Link has to
    // notice this from the type.
    stage->WriteInt("STAGE0001", 2); // a sound where a stage belongs
    QD_NODE* etc = root.CreateChild("ETC");
    // Version 1 marks the buttons as old numbers: the stored 19 must load as 11.
    etc->WriteInt("VER", 1);
    etc->WriteInt("BUTTON00", 19);
    QD_NODE* exec = root.CreateChild("EXEC");
    exec->WriteBool("ENABLED", true);
    exec->WriteInt("STARTTIME", 120);
    root.CreateChild("CATEGORY")->WriteInt("CATEGORY", 4);

    QD_PROJECT editor; // editor mode: the editor's keys are written and read
    struct Mng {
        std::int32_t kind;
        std::int32_t guid;
        const char* title;
    };
    // The managers are listed out of kind order on purpose, because the project is expected to
    // load them by rising kind and not in the order they were written.
    const Mng managers[] = {{QD_KIND_OBJECT, 3, "bullet"}, {QD_KIND_STAGE, 1, "stage 1"}, {QD_KIND_SOUND, 2, "hit"}};
    // Indexed by the kind itself, which starts at 1, hence the extra slot.
    std::int32_t counts[QD_KIND_COUNT + 1] = {};
    for (const Mng& m : managers) {
        QD_MNG* mng = editor.CreateMng(m.kind);
        mng->GUID = m.guid;
        mng->TITLE = m.title;
        mng->MEMO = "editor only";
        // The post-increment gives the first manager of a kind index 0 and leaves the total in
        // counts, which the next loop writes as MNGNUM. The children and that number must agree.
        mng->Save(*root.CreateChild(QD_KeyName("MNG_%02d_%04d", m.kind, counts[m.kind]++)));
    }
    for (std::int32_t kind = 1; kind <= QD_KIND_COUNT; ++kind) {
        if (counts[kind] > 0) {
            root.WriteInt(QD_KeyName("MNGNUM_%02d", kind), counts[kind]);
        }
    }
    // One above the highest GUID in use, which is 3.
    root.WriteInt("GUIDCOUNTER", 4);

    // Serialize writes into a buffer the caller provides, so the size has to be taken after the
    // last key and child is in place.
    Bytes image(static_cast<std::size_t>(root.GetSize()));
    root.Serialize(image.data());
    return image;
}

// What the shell does at start-up: the first directory entry, asked for by position, waited for.
QD_BUFFER RequestFirstEntry(std::uint32_t& size) {
    // The loader writes into this local variable through the pointer given to AddRequest, so the
    // function must not return before the request is done.
    QD_BUFFER slot;
    std::int32_t id = -1;
    {
        // The lock covers finding the entry and queuing the request. It is released before the
        // wait below, so the loader is not held up by the thread waiting for it.
        std::lock_guard lock(QD_LOADER::Lock());
        const auto& archive = QD_LOADER::Archives().at(0);
        const QD_ARCHIVE_ENTRY* entry = &archive->Entries()[0];
        size = entry->size;
        id = QD_LOADER::AddRequest(archive, entry, &slot)->id;
    }
    qd_test::WaitUntil([id] { return QD_LOADER::IsDone(id); }, "the loader request");
    return slot;
}

} // namespace

using QD_PROJECT_Archive = ArchiveFixture;

TEST_F(QD_PROJECT_Archive, ProjectLoadsFromTheFirstEntryOfAMountedArchive) {
    const Bytes sound = {'R', 'I', 'F', 'F', 0x00, 0xFF, 0x7F};
    QD_LOADER::Start();
    // The project has to be the first file in the archive, since it is requested by position and
    // not by name.
    MountArchive("game.dat", {{"project.qdd", ArchivedProjectImage()}, {"se/hit.wav", sound}});

    std::uint32_t size = 0;
    const QD_BUFFER image = RequestFirstEntry(size);
    ASSERT_NE(image, nullptr);
    QD_NODE root(QD_NODE::NoBuffer{});
    // Parse returns how many bytes it used. Equality with the entry's size shows that the image
    // was neither cut short nor followed by anything unread.
    ASSERT_EQ(root.Parse(image.get(), size), static_cast<std::int32_t>(size));

    QD_PROJECT project;
    // Has to be set before Load, because it decides whether the editor's keys, such as MEMO, are
    // read.
    project.runtimeMode = true;
    project.Load(root);
    EXPECT_EQ(project.TITLE, "\x83\x56\x83\x85\x81\x5B\x83\x5E\x81\x5B");
    EXPECT_EQ(project.FPS, 30);
    EXPECT_EQ(project.MAXNORMAL, 10000);
    EXPECT_FLOAT_EQ(project.GRAVITYY, 4.5f);
    EXPECT_TRUE(project.STEAM);
    EXPECT_EQ(project.SYSSTR[0][7], "seven");
    EXPECT_EQ(project.BUTTON[0], 11);
    EXPECT_TRUE(project.EXEC.ENABLED);
    // The image stores 120, but the loaded project must have 0, although ENABLED beside it is
    // kept.
    EXPECT_EQ(project.EXEC.STARTTIME, 0);
    EXPECT_EQ(project.CATEGORY, 4);
    EXPECT_EQ(project.GUIDCOUNTER, 4);
    EXPECT_EQ(QD_ReadInt(root, "QDDVER", 0), 3) << "left for the shell to read";

    ASSERT_EQ(project.managers.Count(), 3);
    // Kind order 2 (sound), then 6 (stage), then 10 (character).
    EXPECT_EQ(project.managers[0]->TITLE, "hit");
    EXPECT_EQ(project.managers[1]->TITLE, "stage 1");
    EXPECT_EQ(project.managers[2]->TITLE, "bullet");
    EXPECT_EQ(project.managers[2]->kind, QD_KIND_OBJECT);
    EXPECT_EQ(project.managers[2]->MEMO, "") << "runtime mode skips the editor's keys";

    // Until this call the references hold only GUIDs. It gives 3 the character, 2 the sound and 1
    // the stage.
    project.Link();
    EXPECT_EQ(project.DEBUGTAMA.Get<QD_OBJECT>(), project.managers[2]);
    EXPECT_EQ(project.DEFSEEXP.Get<QD_SOUND>(), project.managers[0]);
    EXPECT_EQ(project.DEFSTAGE.mng, project.managers[1]);
    EXPECT_EQ(project.STAGETITLE.mng, project.managers[1]);
    ASSERT_EQ(project.stages.Count(), 2);
    EXPECT_EQ(project.stages[0].mng, project.managers[1]);
    // The slot stays in the list with a null pointer, so the positions of the other stages do not
    // shift. Code that walks the stages has to expect null.
    EXPECT_EQ(project.stages[1].mng, nullptr) << "GUID 2 names a sound";

    // The sound's media through the protocol: acquire, poll, bytes.
    auto* hit = QD_MngCast<QD_SOUND>(project.managers[0]);
    // The image stores no sound name, so it is set here, before Acquire uses it to find the second
    // file of the archive.
    hit->SOUNDNAME = "se/hit.wav";
    hit->Acquire();
    ASSERT_TRUE(qd_test::WaitUntil([&] { return hit->IsReady(); }, "loading the sound"));
    hit->Finish();
    ASSERT_NE(hit->media.Bytes(), nullptr);
    EXPECT_EQ(Bytes(hit->media.Bytes(), hit->media.Bytes() + hit->media.Size()), sound);
    hit->Release();
    EXPECT_EQ(hit->media.Bytes(), nullptr);
}

TEST_F(QD_PROJECT_Archive, MediaLoadsOnTheFirstReferenceAndFreesWithTheLast) {
    MountArchive("media.dat", {{"a.bin", Bytes{1, 2, 3}}});
    QD_MEDIA media;
    media.Acquire("a.bin");
    // An id other than -1 means that a read is under way; the checks below use it to tell whether
    // a second one was started.
    const std::int32_t first = media.Request();
    EXPECT_NE(first, -1);
    media.Acquire("a.bin");
    EXPECT_EQ(media.Request(), first) << "the second reference starts no load";
    EXPECT_EQ(media.Bytes(), nullptr) << "nothing is handed out while the read is pending";
    // No thread: IsDone serves the read.
    ASSERT_TRUE(qd_test::WaitUntil([&] { return media.IsReady(); }, "loading the media"));
    EXPECT_EQ(Bytes(media.Bytes(), media.Bytes() + media.Size()), (Bytes{1, 2, 3}));
    // Two references were taken, so the first Release keeps the bytes and the second frees them. A
    // third has nothing to give back and must leave the count at 0.
    media.Release();
    EXPECT_NE(media.Bytes(), nullptr);
    media.Release();
    EXPECT_EQ(media.Bytes(), nullptr);
    EXPECT_EQ(media.Size(), 0);
    media.Release();
    EXPECT_EQ(media.References(), 0) << "never below 0";

    media.Acquire("missing.bin");
    // Ready means that there is nothing more to wait for, not that data arrived. Callers must
    // still check Bytes for null.
    EXPECT_TRUE(media.IsReady()) << "a name in no archive is ready at once";
    EXPECT_EQ(media.Bytes(), nullptr);
}

TEST_F(QD_PROJECT_Archive, ReleaseWhileAReadIsPendingWaitsForIt) {
    MountArchive("pending.dat", {{"big.bin", Bytes(1 << 16, 0x5A)}});
    // Covers both ways of giving up a buffer that the loader still has to write to: an explicit
    // Release, then the destructor. Either one must settle the read before the memory goes away.
    for (int i = 0; i < 2; ++i) {
        QD_MEDIA media;
        media.Acquire("big.bin");
        ASSERT_NE(media.Request(), -1);
        if (i == 0) {
            media.Release(); // frees the buffer only once the read into it is over
            EXPECT_EQ(media.Request(), -1);
        }
        // i == 1: destroyed with the read pending.
    }
    // The same again with the loader thread running, where the read may be waiting, in progress or
    // finished when Release is called.
    QD_LOADER::Start();
    QD_MEDIA media;
    media.Acquire("big.bin");
    media.Release();
    EXPECT_EQ(media.Bytes(), nullptr);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// What the limits leave, read again: here RLIMIT_AS's, which a test sets as prlimit would.
void AddressSpaceReadAgain() {
    hvn::MemoryLedger& ledger = hvn::MemoryLedger::Process();
    // Passes the current limit back in, so the number does not change. What changes is the
    // description, which the warning checked below quotes.
    ledger.setLimit(ledger.limit(), true, "the address space RLIMIT_AS allows");
}

// A file whose buffer the allocator refuses (RLIMIT_AS met before the ledger's limit) is a refusal
// like the ledger's: not loaded, named once by the limit read again then, counted, nothing thrown.
TEST_F(QD_PROJECT_Archive, AReadTheAllocatorRefusesIsARefusalNamedByTheLimit) {
    // The test lowers a limit of the whole process and changes the process-wide ledger, so the
    // body runs in a process of its own. The first pass starts that process and checks its exit
    // status; the second gets past this block.
    if (hvn::test::RerunPurpose() != "under RLIMIT_AS") {
        const int status = hvn::test::RerunThisTest("under RLIMIT_AS");
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "under RLIMIT_AS the test failed (its failures are above); wait status " << status;
        return;
    }
    constexpr std::size_t kFile = std::size_t{48} << 20;
    MountArchive("refused.dat", {{"big.bin", Bytes(kFile, 0x5A)}});
    hvn::test::TestEngine engine;
    hvn::test::LogLines log;
    hvn::MemoryLedger& ledger = hvn::MemoryLedger::Process();
    // With an hour as the interval, a new reading of the limit during the test should come from
    // the refusal and not from the clock.
    ledger.watchLimit(&AddressSpaceReadAgain, std::chrono::hours(1));
    // The ledger belongs to the whole process, so the checks compare with these starting values
    // and not with 0.
    const std::int64_t refusals = ledger.refusals();
    const std::int64_t held = ledger.held();
    QD_MEDIA media;
    {
        rlimit space{};
        ASSERT_EQ(::getrlimit(RLIMIT_AS, &space), 0);
        const rlimit before = space;
        // Allows the address space in use now plus 16 MiB, so a 48 MiB buffer cannot be mapped
        // while small allocations still succeed. Only the soft limit changes, which lets the
        // process raise it back right after Acquire.
        space.rlim_cur = static_cast<rlim_t>(hvn::ResidentBytes() + hvn::MappedNotResidentBytes() + (16 << 20));
        ASSERT_EQ(::setrlimit(RLIMIT_AS, &space), 0);
        EXPECT_NO_THROW(media.Acquire("big.bin"));
        ::setrlimit(RLIMIT_AS, &before);
    }
    EXPECT_TRUE(media.Refused());
    // A refused file counts as ready, so that code polling for it does not wait forever. Refused
    // is what tells it apart from a file that loaded.
    EXPECT_TRUE(media.IsReady());
    EXPECT_EQ(media.Bytes(), nullptr);
    EXPECT_EQ(ledger.refusals(), refusals + 1);
    EXPECT_EQ(ledger.held(), held) << "the file's charge is given back";
    EXPECT_EQ(hvn::test::Containing(log.lines(hvn::LogKind::Warning),
                                    U"big.bin is not loaded: its 48 MiB of file would take the game's memory past "
                                    U"its limit of "),
              1u);
    EXPECT_EQ(hvn::test::Containing(log.lines(hvn::LogKind::Warning),
                                    U"(what the address space RLIMIT_AS allows leaves: HALVERN_MEMORY_LIMIT cannot raise "
                                    U"it)"),
              1u);
    // Takes the callback out again, since the ledger outlives this test's objects.
    ledger.watchLimit(nullptr, std::chrono::hours(1));
}
#endif

TEST_F(QD_PROJECT_Archive, MediaReadsLooseFilesWithoutAnArchive) {
    const std::string path = WriteFile("loose.bin", Bytes{9, 8, 7, 6});
    QD_MEDIA media;
    media.Acquire(path);
    // No request exists for a loose file: the bytes are already there when Acquire returns.
    EXPECT_EQ(media.Request(), -1) << "read at once from disk";
    EXPECT_TRUE(media.IsReady());
    EXPECT_EQ(Bytes(media.Bytes(), media.Bytes() + media.Size()), (Bytes{9, 8, 7, 6}));
    media.Release();

    media.Acquire(PathOf("absent.bin"));
    EXPECT_TRUE(media.IsReady());
    EXPECT_EQ(media.Bytes(), nullptr);
    EXPECT_EQ(media.Size(), 0);
}
