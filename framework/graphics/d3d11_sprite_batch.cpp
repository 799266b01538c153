#include "framework/graphics/d3d11_sprite_batch.hpp"

#include <cstring>

#include <utility>

#include "framework/core/api/logger.hpp"
#include "framework/core/text/format_placeholders.hpp"
#include "framework/core/text/unicode.hpp"

namespace hvn {

namespace {

namespace d3d = sys::d3d11;

// Doubles an array's length until it holds need elements; false past the frame's bound or when
// the ledger refuses the new array (`charge` holds both arrays; warned once).
template <class T>
bool Grow(Array<T>& array, size_t need, const char32_t* name, LedgerCharge& charge, bool& warned) {
    if (need <= array.size()) return true;
    if (need > D3D11SpriteBatch::MaxArraySize) return false;
    size_t size = array.size() * 2;
    while (size < need) size *= 2;
    const int64 others = charge.bytes() - static_cast<int64>(array.capacity() * sizeof(T));
    // Refused once, it is asked again only once the ledger has the room: a frame of many draws
    // asking again at each would count a refusal each.
    if (warned && static_cast<int64>(size * sizeof(T)) > MemoryLedger::Process().room()) return false;
    // The old array and the new one are both held while the elements move.
    if (!charge.resize(charge.bytes() + static_cast<int64>(size * sizeof(T)))) {
        if (!std::exchange(warned, true)) {
            Logger.write(LogKind::Warning,
                         FormatPlaceholders(U"⚠️ A frame is not drawn whole: its geometry's {} would take the game's memory {}",
                                            Unicode::FromUTF8(FormatMemorySize(static_cast<int64>(size * sizeof(T)))),
                                            Unicode::FromUTF8(PastTheMemoryLimit())));
        }
        return false;
    }
    Logger.write(LogKind::Debug, FormatPlaceholders(U"ℹ️ Resized D3D11SpriteBatch::{} (size: {} -> {})", StringView(name),
                                                    array.size(), size));
    array.resize(size);
    charge.force(others + static_cast<int64>(array.capacity() * sizeof(T)));
    return true;
}

d3d::Result CreateDynamicBuffer(d3d::Device& device, uint32 bytes, uint32 bindFlag, std::shared_ptr<d3d::Buffer>& out) {
    d3d::BufferDesc desc;
    desc.byteWidth = bytes;
    desc.usage = d3d::Usage::Dynamic;
    desc.bindFlags = bindFlag;
    desc.cpuAccessFlags = d3d::CpuAccessWrite;
    out.reset();
    return device.CreateBuffer(desc, nullptr, &out);
}

// Copies count elements into the ring at writePos (restarting it with discard when they do not
// fit) and advances it. Returns where they went; false in `ok` when the map failed.
template <class T>
uint32 Upload(d3d::DeviceContext& context, const std::shared_ptr<d3d::Buffer>& buffer, uint32& writePos, uint32 limit,
              const T* source, uint32 count, const char32_t* what, bool& ok) {
    d3d::MapType mode = d3d::MapType::WriteNoOverwrite;
    if (writePos + count > limit) {
        writePos = 0;
        mode = d3d::MapType::WriteDiscard;
    }
    d3d::MappedSubresource mapped;
    const d3d::Result result = context.Map(buffer, mode, &mapped);
    if (d3d::Succeeded(result) && mapped.data) {
        std::memcpy(static_cast<T*>(mapped.data) + writePos, source, sizeof(T) * count);
        context.Unmap(buffer);
    } else {
        if (d3d::Succeeded(result)) context.Unmap(buffer);
        // A device removed with its display draws nothing more; the loss is logged where it is seen.
        if (result != d3d::kDeviceRemoved) {
            Logger.write(LogKind::Fail, FormatPlaceholders(U"D3D11SpriteBatch::updateBuffers(): Map() of the {} buffer failed (0x{})",
                                                           StringView(what), ToHex(uint32(result), LetterCase::Upper)));
        }
        ok = false;
    }
    const uint32 position = writePos;
    writePos += count;
    return position;
}

} // namespace

D3D11SpriteBatch::D3D11SpriteBatch()
    : m_vertexArray(InitialVertexArraySize), m_indexArray(InitialIndexArraySize), m_batches(1) {
    // The first arrays are made whatever the limit: a renderer draws nothing without them.
    m_charge.force(static_cast<int64>(m_vertexArray.capacity() * sizeof(Vertex2D) + m_indexArray.capacity() * sizeof(uint16)));
}

D3D11SpriteBatch::~D3D11SpriteBatch() {
    m_indexBuffer.reset();
    m_vertexBuffer.reset();
}

bool D3D11SpriteBatch::init(d3d::Device* device, d3d::DeviceContext* context) {
    m_device = device;
    m_context = context;
    if (d3d::Failed(CreateDynamicBuffer(*device, VertexBufferSize * sizeof(Vertex2D), d3d::BindVertexBuffer, m_vertexBuffer)))
        return false;
    return d3d::Succeeded(CreateDynamicBuffer(*device, IndexBufferSize * sizeof(uint16), d3d::BindIndexBuffer, m_indexBuffer));
}

Vertex2DReservation D3D11SpriteBatch::reserveSlow(uint16 vertexCount, uint16 indexCount, Renderer2DCommands& commands) {
    if (!Grow(m_vertexArray, size_t(m_vertexArrayWritePos) + vertexCount, U"m_vertexArray", m_charge, m_warnedRefusal))
        return {};
    if (!Grow(m_indexArray, size_t(m_indexArrayWritePos) + indexCount, U"m_indexArray", m_charge, m_warnedRefusal))
        return {};

    BatchInfo* batch = &m_batches.back();
    if (batch->vertexCount + vertexCount > MaxBatchVertices || batch->indexCount + indexCount > MaxBatchIndices) {
        commands.pushUpdateBuffers(static_cast<uint32>(m_batches.size()));
        batch = &m_batches.emplace_back();
    }
    return take(*batch, vertexCount, indexCount);
}

void D3D11SpriteBatch::setBuffers() {
    const uint32 stride = sizeof(Vertex2D);
    const uint32 offset = 0;
    m_context->IASetVertexBuffers(0, {&m_vertexBuffer, 1}, &stride, &offset);
    m_context->IASetIndexBuffer(m_indexBuffer, d3d::Format::R16_UInt, 0);
}

BatchBufferPos D3D11SpriteBatch::updateBuffers(size_t batchIndex) {
    size_t firstVertex = 0;
    size_t firstIndex = 0;
    for (size_t k = 0; k < batchIndex; ++k) {
        firstVertex += m_batches[k].vertexCount;
        firstIndex += m_batches[k].indexCount;
    }
    BatchBufferPos result;
    const BatchInfo& batch = m_batches[batchIndex];
    if (batch.vertexCount > 0) {
        result.baseVertex = Upload(*m_context, m_vertexBuffer, m_vertexBufferWritePos, VertexBufferSize,
                                   m_vertexArray.data() + firstVertex, batch.vertexCount, U"vertex", result.uploaded);
    }
    if (batch.indexCount > 0) {
        result.indexCount = batch.indexCount;
        result.startIndex = Upload(*m_context, m_indexBuffer, m_indexBufferWritePos, IndexBufferSize,
                                   m_indexArray.data() + firstIndex, batch.indexCount, U"index", result.uploaded);
    }
    return result;
}

void D3D11SpriteBatch::reset() {
    m_batches.resize(1);
    m_batches[0] = {};
    m_vertexArrayWritePos = 0;
    m_indexArrayWritePos = 0;
}

} // namespace hvn
