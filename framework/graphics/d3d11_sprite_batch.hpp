#pragma once
// D3D11SpriteBatch: where the 2D renderer's geometry lives.
//
// During a frame the shape builders write every vertex and 16-bit index into two CPU arrays that
// reserve hands out piece by piece. The frame is cut into batches small enough for 16-bit indices
// and the fixed GPU buffers; at replay each batch is copied into a dynamic vertex and index buffer
// used as rings (appended with no-overwrite, restarted with discard when full). The CPU arrays
// only grow (doubling, each growth logged once) and are reused from frame to frame. Their bytes
// are charged to the process's memory ledger (both the old and the new array while one doubles);
// a growth the ledger refuses leaves the rest of the frame undrawn, as past MaxArraySize, and is
// logged once.
// Application thread only.
#include <memory>

#include "framework/core/base/array.hpp"
#include "framework/core/base/memory_ledger.hpp"
#include "framework/core/base/types.hpp"
#include "framework/graphics/renderer2d_commands.hpp"
#include "framework/graphics/vertex2d_reservation.hpp"
#include "sys/d3d11/context.hpp"
#include "sys/d3d11/device.hpp"

namespace hvn {

struct BatchInfo {
    uint16 vertexCount = 0;
    uint32 indexCount = 0;
};

// Where a batch landed in the GPU buffers.
struct BatchBufferPos {
    uint32 indexCount = 0;
    uint32 startIndex = 0;
    uint32 baseVertex = 0;
    // False when a buffer could not be mapped: the batch's geometry is not in the buffers and its
    // draws must be skipped (the write positions advanced all the same).
    bool uploaded = true;
};

class D3D11SpriteBatch {
public:
    static constexpr uint32 VertexBufferSize = 65535;    // vertices (2,097,120 bytes)
    static constexpr uint32 IndexBufferSize = 262144;    // indices (524,288 bytes)
    static constexpr uint32 MaxBatchVertices = 0xFFFF;
    static constexpr uint32 MaxBatchIndices = 0x40000;
    // Vertices or indices in one frame, a bound on a frame's work (what is built, copied to the
    // GPU and drawn): 87,381 quads of six indices, 17 MiB of arrays (25.5 MiB while they double
    // into it). A frame that asks more draws what fits. The arrays' memory is the ledger's.
    static constexpr uint32 MaxArraySize = 0x80000;
    static constexpr uint32 InitialVertexArraySize = 4096;
    static constexpr uint32 InitialIndexArraySize = 32768;

    D3D11SpriteBatch();
    ~D3D11SpriteBatch();
    D3D11SpriteBatch(const D3D11SpriteBatch&) = delete;
    D3D11SpriteBatch& operator=(const D3D11SpriteBatch&) = delete;

    // Creates the two GPU buffers; false when either cannot be.
    bool init(sys::d3d11::Device* device, sys::d3d11::DeviceContext* context);

    // Room for vertexCount vertices and indexCount indices, valid until the next reserve. Opens a
    // new batch (pushing UpdateBuffers for it) when the current one would pass its limits.
    // Refused (both pointers null, nothing changed) past MaxArraySize vertices or indices a frame,
    // or when the ledger refuses the arrays' growth.
    Vertex2DReservation reserve(uint16 vertexCount, uint16 indexCount, Renderer2DCommands& commands) {
        // Inline for the common case: room in the arrays and in the current batch.
        BatchInfo& batch = m_batches.back();
        if (m_vertexArrayWritePos + vertexCount <= m_vertexArray.size() &&
            m_indexArrayWritePos + indexCount <= m_indexArray.size() &&
            batch.vertexCount + vertexCount <= MaxBatchVertices && batch.indexCount + indexCount <= MaxBatchIndices) {
            return take(batch, vertexCount, indexCount);
        }
        return reserveSlow(vertexCount, indexCount, commands);
    }

    // Binds the GPU buffers to the input assembler.
    void setBuffers();
    // Uploads batch batchIndex; a failed map is logged and reported in the result.
    BatchBufferPos updateBuffers(size_t batchIndex);
    // Ends the frame: one empty batch, the CPU arrays written from the start again.
    void reset();

    // Inspection (tests, statistics).
    const Array<BatchInfo>& batches() const noexcept { return m_batches; }
    size_t vertexArraySize() const noexcept { return m_vertexArray.size(); }
    size_t indexArraySize() const noexcept { return m_indexArray.size(); }
    // The arrays' bytes charged to the ledger.
    int64 chargedBytes() const noexcept { return m_charge.bytes(); }
    uint32 vertexBufferWritePos() const noexcept { return m_vertexBufferWritePos; }
    uint32 indexBufferWritePos() const noexcept { return m_indexBufferWritePos; }
    const std::shared_ptr<sys::d3d11::Buffer>& vertexBuffer() const noexcept { return m_vertexBuffer; }
    const std::shared_ptr<sys::d3d11::Buffer>& indexBuffer() const noexcept { return m_indexBuffer; }

private:
    Vertex2DReservation reserveSlow(uint16 vertexCount, uint16 indexCount, Renderer2DCommands& commands);
    Vertex2DReservation take(BatchInfo& batch, uint16 vertexCount, uint16 indexCount) {
        const Vertex2DReservation room{m_vertexArray.data() + m_vertexArrayWritePos,
                                       m_indexArray.data() + m_indexArrayWritePos, batch.vertexCount};
        m_vertexArrayWritePos += vertexCount;
        m_indexArrayWritePos += indexCount;
        batch.vertexCount = static_cast<uint16>(batch.vertexCount + vertexCount);
        batch.indexCount += indexCount;
        return room;
    }

    sys::d3d11::Device* m_device = nullptr;
    sys::d3d11::DeviceContext* m_context = nullptr;
    std::shared_ptr<sys::d3d11::Buffer> m_vertexBuffer;
    uint32 m_vertexBufferWritePos = 0;
    std::shared_ptr<sys::d3d11::Buffer> m_indexBuffer;
    uint32 m_indexBufferWritePos = 0;
    Array<Vertex2D> m_vertexArray;
    uint32 m_vertexArrayWritePos = 0;
    Array<uint16> m_indexArray;
    uint32 m_indexArrayWritePos = 0;
    Array<BatchInfo> m_batches;
    LedgerCharge m_charge; // both arrays
    bool m_warnedRefusal = false;
};

} // namespace hvn
