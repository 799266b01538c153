/*
 * Loads and saves a model's record and drives the media of its two files and its textures
 * together. Load clears the old state, then reads names, placement, textures and clips, while Save
 * writes the same keys back. At run time Acquire starts the reads, IsReady combines their states,
 * and Finish passes to the textures alone.
 */
#include "QD/qd_model.hpp"

#include <algorithm>

#include "QD/qd_file_name.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"
#include "QD/qd_record_count.hpp"

// Each Reset waits for a read still pending, so the loader is done with both buffers before the
// names and textures go.
void QD_MODEL::Clear() {
    m_qdma.Reset();
    m_qdmd.Reset();
    m_acquired = 0;
    DAEFILE.clear();
    QDMAFILE.clear();
    QDMDFILE.clear();
    textures.clear();
    clips.clear();
    TRS = {0, 0, 0, 0, 0, 0, 1, 1, 1};
}

void QD_MODEL::Load(const QD_NODE& node) {
    Clear();
    QD_MNG::Load(node);
    DAEFILE = QD_ReadString(node, "DAEFILE", "");
    QDMAFILE = QD_ReadString(node, "QDMAFILE", "");
    QDMDFILE = QD_ReadString(node, "QDMDFILE", "");
    for (std::int32_t i = 0; i < kPlacement; ++i) {
        // An absent key gives 0, for the scales too, so the unit scale set by Clear does not
        // outlast a load.
        TRS[static_cast<std::size_t>(i)] = QD_ReadFloat(node, QD_KeyName("TRS%02d", i), 0.0f);
    }
    // Each texture is charged for its object and for the pointer that owns it. Both counts are
    // settled before either list is filled; a refused charge makes its count 0 and that list stays
    // empty.
    const std::int32_t textureCount = ChargedRecords(QD_ReadRecordCount(node, "TEXNUM", QD_MODEL::kMaxTextures),
                                                     sizeof(QD_TEXTURE) + sizeof(void*), "model textures");
    const std::int32_t clipCount =
        ChargedRecords(QD_ReadRecordCount(node, "ANIMNUM", QD_MODEL::kMaxClips), sizeof(QD_MODEL_ANIM), "model clips");
    textures.reserve(static_cast<std::size_t>(textureCount));
    for (std::int32_t i = 0; i < textureCount; ++i) {
        auto texture = std::make_unique<QD_TEXTURE>();
        // A missing child comes back as the shared empty node, not as null, so the dereference
        // holds and the list keeps its counted length.
        texture->Load(*node.FindIndexedChild("TEX", i));
        textures.push_back(std::move(texture));
    }
    for (std::int32_t i = 0; i < clipCount; ++i) {
        const QD_NODE& child = *node.FindIndexedChild("ANIM", i);
        clips.push_back({QD_ReadInt(child, "START", 0), QD_ReadInt(child, "LENGTH", 0), QD_ReadInt(child, "LOOP", 0)});
    }
}

void QD_MODEL::Save(QD_NODE& node) const {
    QD_MNG::Save(node);
    node.WriteString("DAEFILE", DAEFILE);
    node.WriteString("QDMAFILE", QDMAFILE);
    node.WriteString("QDMDFILE", QDMDFILE);
    for (std::int32_t i = 0; i < kPlacement; ++i) {
        node.WriteFloat(QD_KeyName("TRS%02d", i), TRS[static_cast<std::size_t>(i)]);
    }
    node.WriteInt("TEXNUM", static_cast<std::int32_t>(textures.size()));
    node.WriteInt("ANIMNUM", static_cast<std::int32_t>(clips.size()));
    for (std::size_t i = 0; i < textures.size(); ++i) {
        textures[i]->Save(*node.CreateIndexedChild("TEX", static_cast<std::int32_t>(i)));
    }
    for (std::size_t i = 0; i < clips.size(); ++i) {
        QD_NODE& child = *node.CreateIndexedChild("ANIM", static_cast<std::int32_t>(i));
        child.WriteInt("START", clips[i].START);
        child.WriteInt("LENGTH", clips[i].LENGTH);
        child.WriteInt("LOOP", clips[i].LOOP);
    }
}

void QD_MODEL::CollectFiles(QD_FILE_LIST& files) const {
    QD_AddFileName(files, QDMAFILE);
    QD_AddFileName(files, QDMDFILE);
    for (const auto& texture : textures) {
        texture->CollectFiles(files);
    }
}

void QD_MODEL::Acquire() {
    if (QDMAFILE.empty() || QDMDFILE.empty()) {
        return;
    }
    // The two files count each acquire themselves, while the textures are taken just on the step
    // from 0 to 1; Release mirrors this on the step from 1 to 0.
    m_qdma.Acquire(QDMAFILE);
    m_qdmd.Acquire(QDMDFILE);
    if (m_acquired++ > 0) {
        return;
    }
    for (auto& texture : textures) {
        texture->Acquire();
    }
}

void QD_MODEL::Release() {
    // Also covers an Acquire that returned early for want of a file name and so counted nothing.
    if (m_acquired == 0) {
        return;
    }
    m_qdma.Release();
    m_qdmd.Release();
    if (--m_acquired > 0) {
        return;
    }
    for (auto& texture : textures) {
        texture->Release();
    }
}

bool QD_MODEL::IsReady() {
    return m_qdma.IsReady() && m_qdmd.IsReady() &&
           std::all_of(textures.begin(), textures.end(), [](const auto& texture) { return texture->IsReady(); });
}

void QD_MODEL::CollectPictures(std::vector<QD_PICTURE_SOURCE>& pictures) {
    for (const auto& texture : textures) {
        texture->CollectPending(pictures);
    }
}

void QD_MODEL::Finish() {
    for (auto& texture : textures) {
        texture->Finish();
    }
}
