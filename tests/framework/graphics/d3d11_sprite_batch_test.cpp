/*
 * Checks how a sprite batch hands out room for vertices and indices and then moves a finished
 * batch into GPU ring buffers. reserve() returns pointers into CPU arrays that grow by doubling,
 * and opens a new batch, recorded in the command list, when a vertex or index limit would be
 * passed. updateBuffers() uploads one batch and returns where a draw finds it. reset() starts the
 * next frame: the arrays are written from their start again at the size they have reached, while
 * the ring positions go on. The reserve tests need no device; the upload tests get one from their
 * fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "framework/graphics/d3d11_sprite_batch.hpp"
#include "framework/graphics/vertex2d_builder.hpp"
#include "tests/framework/core/log_capture.hpp"
#include "tests/support/ledger_room.hpp"
#include "tests/sys/d3d11/d3d11_fixture.hpp"

namespace hvn {
namespace d3d11_sprite_batch_test {

using Type = Renderer2DCommandType;

// Compares whole lines, so the level prefix has to match as well.
bool Logged(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l == text; });
}

// Leaves out the commands every frame begins with, so that a test compares only what its own calls
// recorded.
std::vector<Renderer2DCommand> Recorded(const Renderer2DCommands& c) {
    return {c.getList().begin() + Renderer2DCommands::FrameStartCommandCount, c.getList().end()};
}

TEST(SpriteBatchReserve, ArraysGrowByDoublingAndLogOnce) {
    test::LogCapture log;
    D3D11SpriteBatch batch;
    Renderer2DCommands commands;
    EXPECT_EQ(batch.vertexArraySize(), 4096u);
    EXPECT_EQ(batch.indexArraySize(), 32768u);
    // Fills the vertex array to its last element, which must not make it grow.
    batch.reserve(4096, 6, commands);
    EXPECT_EQ(batch.vertexArraySize(), 4096u);
    // This is vertex 4,097, one more than the array holds, so it doubles once to 8,192.
    batch.reserve(1, 0, commands);
    EXPECT_EQ(batch.vertexArraySize(), 8192u);
    // The size reached is kept: the next growth starts from 8,192 vertices, not from 4,096.
    batch.reset();
    batch.reserve(10000, 40000, commands);  // from 8,192 and 32,768 at once
    EXPECT_EQ(batch.vertexArraySize(), 16384u);
    EXPECT_EQ(batch.indexArraySize(), 65536u);
    const auto lines = log.take();
    EXPECT_TRUE(Logged(lines, "[debug] ℹ️ Resized D3D11SpriteBatch::m_vertexArray (size: 4096 -> 8192)"));
    EXPECT_TRUE(Logged(lines, "[debug] ℹ️ Resized D3D11SpriteBatch::m_vertexArray (size: 8192 -> 16384)"));
    EXPECT_TRUE(Logged(lines, "[debug] ℹ️ Resized D3D11SpriteBatch::m_indexArray (size: 32768 -> 65536)"));
    // One line for each growth, two of vertices and one of indices, and none for the requests that
    // fitted.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("Resized") != l.npos; }), 3);
}

TEST(SpriteBatchReserve, ReservationsFollowOneAnotherWithinABatch) {
    D3D11SpriteBatch batch;
    Renderer2DCommands commands;
    const Vertex2DReservation a = batch.reserve(4, 6, commands);
    const Vertex2DReservation b = batch.reserve(3, 3, commands);
    // baseIndex is the number of vertices the batch already held: 0 for the first reservation, and
    // 4 for the second because the first took 4.
    EXPECT_EQ(a.baseIndex, 0);
    EXPECT_EQ(b.baseIndex, 4);
    // The pointers can be compared because neither request makes an array grow. A growth between
    // them would move the storage.
    EXPECT_EQ(b.vertices, a.vertices + 4);
    EXPECT_EQ(b.indices, a.indices + 6);
    ASSERT_EQ(batch.batches().size(), 1u);
    EXPECT_EQ(batch.batches()[0].vertexCount, 7);
    EXPECT_EQ(batch.batches()[0].indexCount, 9u);

    batch.reset();  // the next frame writes from the start again
    const Vertex2DReservation c = batch.reserve(4, 6, commands);
    EXPECT_EQ(c.vertices, a.vertices);
    EXPECT_EQ(c.baseIndex, 0);
    EXPECT_EQ(batch.batches().size(), 1u);
}

TEST(SpriteBatchReserve, BatchesCloseAtTheirVertexAndIndexLimits) {
    struct Case {
        const char* side;
        uint16 firstVertices, firstIndices;  // repeated until the batch is nearly full
        int repeat;
        uint16 lastVertices, lastIndices;    // does not fit any more
    };
    const Case cases[] = {
        {"vertices", 65530, 0, 1, 6, 6},       // 65,530 + 6 > 65,535
        {"indices", 0, 65535, 4, 4, 5},        // 262,140 + 5 > 262,144
    };
    for (const Case& c : cases) {
        D3D11SpriteBatch batch;
        Renderer2DCommands commands;
        // Each case fills only one side, so only that side's limit can close the batch.
        for (int i = 0; i < c.repeat; ++i) batch.reserve(c.firstVertices, c.firstIndices, commands);
        // Leaves a draw of 6 indices pending, so that opening the next batch has something to
        // record first.
        commands.pushDraw(6);
        ASSERT_EQ(batch.batches().size(), 1u) << c.side;
        const Vertex2DReservation r = batch.reserve(c.lastVertices, c.lastIndices, commands);
        ASSERT_NE(r.vertices, nullptr) << c.side;
        // Indices are 16-bit and count from the batch's own first vertex, so a new batch starts at
        // 0 again.
        EXPECT_EQ(r.baseIndex, 0) << c.side;
        ASSERT_EQ(batch.batches().size(), 2u) << c.side;
        EXPECT_EQ(batch.batches()[1].vertexCount, c.lastVertices) << c.side;
        // The old batch's pending draw is recorded before the new batch's upload.
        const std::vector<Renderer2DCommand> expected = {{Type::Draw, 0}, {Type::UpdateBuffers, 1}};
        EXPECT_EQ(Recorded(commands), expected) << c.side;
    }
    // Exactly at the limits still fits.
    D3D11SpriteBatch batch;
    Renderer2DCommands commands;
    batch.reserve(65530, 0, commands);
    EXPECT_EQ(batch.reserve(5, 0, commands).baseIndex, 65530);
    EXPECT_EQ(batch.batches().size(), 1u);
}

TEST(SpriteBatchReserve, AFrameHoldsAtMost524288VerticesOrIndices) {
    struct Case {
        const char* side;
        bool vertices;
    };
    for (const Case& c : {Case{"vertices", true}, Case{"indices", false}}) {
        D3D11SpriteBatch batch;
        Renderer2DCommands commands;
        // Asks for one side only. The vertex pointer shows success for both sides, as it is not
        // null even when no vertices were requested.
        auto reserve = [&](uint16 n) { return c.vertices ? batch.reserve(n, 0, commands) : batch.reserve(0, n, commands); };
        // 8 x 65,535 = 524,280, which leaves room for exactly 8 more.
        for (int i = 0; i < 8; ++i) ASSERT_NE(reserve(65535).vertices, nullptr) << c.side;
        ASSERT_NE(reserve(8).vertices, nullptr) << c.side;  // 524,288 in all
        // Read here because it differs by side: the smaller vertex limit splits the frame into 9
        // batches, the index limit into 3.
        const size_t batches = batch.batches().size();
        const Vertex2DReservation refused = reserve(1);
        EXPECT_EQ(refused.vertices, nullptr) << c.side;
        EXPECT_EQ(refused.indices, nullptr) << c.side;
        EXPECT_EQ(batch.batches().size(), batches) << c.side;  // nothing advanced
        // A builder whose room is refused draws nothing; an empty request still fits.
        EXPECT_EQ(Vertex2DBuilder::BuildRect(
                      [&](uint16 v, uint16 i) { return batch.reserve(v, i, commands); }, {0, 0, 1, 1}, Float4{1, 1, 1, 1}),
                  0) << c.side;
        EXPECT_NE(batch.reserve(0, 0, commands).vertices, nullptr) << c.side;
    }
}

// The arrays are charged to the memory ledger, both while one doubles: a growth the ledger refuses
// leaves the rest of the frame undrawn, as past MaxArraySize, said once and not asked again until
// the ledger has the room; with room again the frame draws whole. What the batch holds is given back when it goes.
TEST(SpriteBatchReserve, ArraysGrowOnlyWithinTheLedger) {
    test::LogCapture log;
    MemoryLedger& ledger = MemoryLedger::Process();
    // The ledger belongs to the whole process and may hold other charges, so the test compares
    // differences from here.
    const int64 before = ledger.held();
    // Held in an optional so that the test can destroy the batch at a chosen point and look at the
    // ledger afterwards.
    std::optional<D3D11SpriteBatch> batch(std::in_place);
    Renderer2DCommands commands;
    // Both starting arrays are charged on construction, before anything is reserved.
    const int64 first = 4096 * sizeof(Vertex2D) + 32768 * sizeof(uint16);
    EXPECT_EQ(batch->chargedBytes(), first);
    EXPECT_EQ(ledger.held() - before, first);
    {
        // A byte short of the doubled vertex array, which is held beside the old one while it moves.
        test::LedgerRoom room(8192 * sizeof(Vertex2D) - 1);
        const int64 refusals = ledger.refusals();
        ASSERT_NE(batch->reserve(4096, 6, commands).vertices, nullptr) << "what the arrays hold fits";
        // Each try needs the 4,097th vertex and so the same growth. All three are turned down, but
        // only the first reaches the ledger, which counts one refusal.
        for (int frame = 0; frame < 3; ++frame) {
            EXPECT_EQ(batch->reserve(1, 0, commands).vertices, nullptr) << frame;
        }
        EXPECT_EQ(batch->vertexArraySize(), 4096u);
        EXPECT_EQ(batch->chargedBytes(), first);
        EXPECT_EQ(ledger.refusals() - refusals, 1) << "not asked again while the ledger has no room for it";
        // Room for the new array alone is enough, because the old one is already charged. The next
        // request asks the ledger again.
        room.set(8192 * sizeof(Vertex2D));
        ASSERT_NE(batch->reserve(1, 0, commands).vertices, nullptr);
        EXPECT_EQ(batch->vertexArraySize(), 8192u);
        EXPECT_EQ(batch->chargedBytes(), int64(8192 * sizeof(Vertex2D) + 32768 * sizeof(uint16)));
        EXPECT_EQ(ledger.held() - before, batch->chargedBytes()) << "the old array given back";
    }
    const auto lines = log.take();
    // The limit's value stands between the two matched parts and is not compared. The count of 1
    // covers all three refused tries.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) {
                                return l.starts_with("[warning] ⚠️ A frame is not drawn whole: its geometry's 256 KiB would "
                                                     "take the game's memory past its limit of ") &&
                                       l.ends_with("(HALVERN_MEMORY_LIMIT sets it)");
                            }),
              1);
    // This is the optional's reset(), which destroys the batch, not the batch's own reset() that
    // starts a new frame.
    batch.reset();
    EXPECT_EQ(ledger.held(), before);
}

class SpriteBatchUpload : public sys::d3d11::test::D3D11Fixture {
protected:
    void SetUp() override {
        D3D11Fixture::SetUp();
        // A fatal failure in the base SetUp() returns only from that function, so it must be
        // checked before device() and context() are used.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(m_batch.init(&device(), &context()));
    }

    // One frame of a single batch of n vertices and 6 indices, uploaded.
    BatchBufferPos frame(uint16 n) {
        // reset() leaves the ring positions alone, so successive calls move on through the GPU
        // buffers. The reservation has to come before updateBuffers(0), which uploads that first
        // batch.
        m_batch.reset();
        m_batch.reserve(n, 6, m_commands);
        m_batch.setBuffers();
        return m_batch.updateBuffers(0);
    }

    test::LogCapture m_log;
    D3D11SpriteBatch m_batch;
    Renderer2DCommands m_commands;
};

// The vertex and index rings have separate write positions, and one can wrap while the other goes
// on.
TEST_F(SpriteBatchUpload, RingsWrapWhenABatchNoLongerFits) {
    BatchBufferPos pos = frame(65500);
    EXPECT_EQ(pos.baseVertex, 0u);
    EXPECT_EQ(pos.startIndex, 0u);
    EXPECT_EQ(pos.indexCount, 6u);
    EXPECT_EQ(m_batch.vertexBufferWritePos(), 65500u);
    pos = frame(100);  // 65,500 + 100 > 65,535: back to the start
    EXPECT_EQ(pos.baseVertex, 0u);
    EXPECT_EQ(pos.startIndex, 6u);  // the index ring goes on
    EXPECT_EQ(m_batch.vertexBufferWritePos(), 100u);
    // Two frames of 6 indices each.
    EXPECT_EQ(m_batch.indexBufferWritePos(), 12u);
    EXPECT_TRUE(pos.uploaded);

    frame(65335);  // to 65,435
    pos = frame(100);  // 65,435 + 100 = 65,535 still fits
    EXPECT_EQ(pos.baseVertex, 65435u);
    // The ring may be filled to its very end. Only a batch that would pass it goes back to 0.
    EXPECT_EQ(m_batch.vertexBufferWritePos(), 65535u);
}

// Both batches belong to one frame, so this test reserves and uploads by itself instead of using
// frame(), which uploads a single batch.
TEST_F(SpriteBatchUpload, LaterBatchesStartAfterTheEarlierOnes) {
    m_batch.reserve(65530, 6, m_commands);
    m_batch.reserve(10, 12, m_commands);  // opens batch 1
    ASSERT_EQ(m_batch.batches().size(), 2u);
    const BatchBufferPos first = m_batch.updateBuffers(0);
    const BatchBufferPos second = m_batch.updateBuffers(1);
    EXPECT_EQ(first.baseVertex, 0u);
    EXPECT_EQ(second.baseVertex, 0u);  // 65,530 + 10 does not fit: discard
    // The second batch's indices follow the 6 of the first, although its vertices went back to the
    // start of their ring.
    EXPECT_EQ(second.startIndex, 6u);
    EXPECT_EQ(second.indexCount, 12u);
}

TEST_F(SpriteBatchUpload, AFailedMapIsReportedAndStillAdvances) {
    // Mapped by someone else: the batch cannot map it.
    sys::d3d11::MappedSubresource mapped;
    ASSERT_EQ(context().Map(m_batch.vertexBuffer(), sys::d3d11::MapType::WriteDiscard, &mapped), sys::d3d11::kOk);
    const BatchBufferPos pos = frame(10);
    // Released before the checks, so that the last frame of this test can map the buffer again.
    context().Unmap(m_batch.vertexBuffer());
    EXPECT_FALSE(pos.uploaded);
    // Both positions move as they would after a successful upload, by 10 vertices and 6 indices.
    // The caller learns of the failure from the uploaded flag.
    EXPECT_EQ(m_batch.vertexBufferWritePos(), 10u);
    EXPECT_EQ(m_batch.indexBufferWritePos(), 6u);
    const auto lines = m_log.take();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.starts_with("[fail] D3D11SpriteBatch::updateBuffers(): Map() of the vertex buffer failed (0x");
    }));
    EXPECT_TRUE(frame(10).uploaded);
}

} // namespace d3d11_sprite_batch_test
} // namespace hvn
