/*
 * Carries one bank's image name, colour key, sizes and optional built-in bytes between a node and
 * memory, without opening an image. BUILDIN decides where the picture comes from: when set, its
 * bytes travel in the node; when clear, its name is reported as a file to ship.
 */
#include "QD/qd_scroll_bank.hpp"

#include <algorithm>
#include <cstring>

#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"

namespace {

// Built-in images come from the editor's data; anything this large is damage, not a picture.
constexpr std::int32_t kMaxMemorySize = 256 * 1024 * 1024;

float SavedSize(float size) {
    return size < 1.0f || size > 8192.0f ? 0.0f : size;
}

} // namespace

void QD_SCROLL_BANK::Clear() {
    IMAGENAME.clear();
    SIZEX = SIZEY = 0.0f;
    BUILDIN = false;
    MEMORYSIZE = 0;
    memory.clear();
}

void QD_SCROLL_BANK::Load(const QD_NODE& node) {
    Clear();
    SIZEX = QD_ReadFloat(node, "SIZEX", 0.0f);
    SIZEY = QD_ReadFloat(node, "SIZEY", 0.0f);
    IMAGENAME = QD_ReadString(node, "IMAGENAME", "");
    // A missing key loads as 0, not as the opaque black of a new bank.
    COLORKEY = static_cast<std::uint32_t>(QD_ReadInt(node, "COLORKEY", 0));
    BUILDIN = QD_ReadBool(node, "BUILDIN", false);
    MEMORYSIZE = QD_ReadInt(node, "MEMORYSIZE", 0);
    if (BUILDIN && MEMORYSIZE > 0 && MEMORYSIZE <= kMaxMemorySize) {
        // Zero-filled before the copy, so a short record leaves zeros at the end: with MEMORYSIZE
        // 100 and 60 stored bytes, the last 40 are 0. A longer record is cut to MEMORYSIZE.
        memory.assign(static_cast<std::size_t>(MEMORYSIZE), 0);
        if (const QD_NODE_RECORD* record = node.Find("MEMORY"); record != nullptr && record->HasPayload()) {
            const std::size_t n = std::min<std::size_t>(memory.size(), record->Size());
            std::memcpy(memory.data(), record->Payload(), n);
        }
    }
}

void QD_SCROLL_BANK::Save(QD_NODE& node) const {
    node.WriteFloat("SIZEX", SavedSize(SIZEX));
    node.WriteFloat("SIZEY", SavedSize(SIZEY));
    node.WriteString("IMAGENAME", IMAGENAME);
    node.WriteInt("COLORKEY", static_cast<std::int32_t>(COLORKEY));
    node.WriteBool("BUILDIN", BUILDIN);
    node.WriteInt("MEMORYSIZE", MEMORYSIZE);
    if (BUILDIN && !memory.empty() && MEMORYSIZE >= 1) {
        node.WriteArray("MEMORY", memory.data(), static_cast<std::int32_t>(memory.size()));
    }
}

void QD_SCROLL_BANK::CollectFiles(std::vector<std::string>& files) const {
    if (!IMAGENAME.empty() && !BUILDIN) {
        files.push_back(IMAGENAME);
    }
}
