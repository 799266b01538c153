#pragma once
// QD_MODEL: a 3D model reference (asset kind 15): its files, placement, textures and animation
// clips. The player keeps the record and loads the two model files' bytes and the textures on
// request, but draws no model: characters never link one.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QD/qd_media.hpp"
#include "QD/qd_mng.hpp"
#include "QD/qd_texture.hpp"

// One animation clip (an "ANIM" child).
struct QD_MODEL_ANIM {
    std::int32_t START = 0;  // first frame
    std::int32_t LENGTH = 0; // frames
    std::int32_t LOOP = 0;
};

class QD_MODEL : public QD_MNG {
public:
    static constexpr std::int32_t KIND = QD_KIND_MODEL;
    static constexpr std::int32_t kPlacement = 9;
    static constexpr std::int32_t kMaxClips = 65536;    // most clips a load makes
    static constexpr std::int32_t kMaxTextures = 65536; // most textures a load makes

    QD_MODEL() { kind = KIND; }

    // A new model is cleared (unit scale).
    void InitNew() { Clear(); }

    // Frees the files' bytes, empties the names, textures and clips, drops every reference taken
    // by Acquire and resets the placement to the identity (scale 1).
    void Clear();
    void Load(const QD_NODE& node) override;
    void Save(QD_NODE& node) const override;
    // The two model files when named, then the textures' external images.
    void CollectFiles(QD_FILE_LIST& files) const override;
    // Loads both model files and, on the first acquire, the textures; nothing unless both files
    // are named. The last Release frees the files' bytes and releases the textures.
    void Acquire() override;
    void Release() override;
    // The two files, then the textures in order; stops at the first not ready.
    bool IsReady() override;
    // Builds the images of the textures that have none yet; the files' bytes stay.
    void Finish() override;
    void CollectPictures(std::vector<QD_PICTURE_SOURCE>& pictures) override;

    std::int32_t AcquireCount() const noexcept { return m_acquired; }
    const QD_MEDIA& Qdma() const noexcept { return m_qdma; }
    const QD_MEDIA& Qdmd() const noexcept { return m_qdmd; }

    std::string DAEFILE;  // the source file: kept, never loaded
    std::string QDMAFILE; // the two model files, loaded as raw bytes
    std::string QDMDFILE;
    // "TEXNUM", indexed "TEX" children. Owned pointers, so that a const Save can bring the
    // textures' sizes into range.
    std::vector<std::unique_ptr<QD_TEXTURE>> textures;
    std::vector<QD_MODEL_ANIM> clips;
    // Translation X, Y, Z; rotation X, Y, Z; scale X, Y, Z (TRS00..TRS08).
    std::array<float, kPlacement> TRS = {0, 0, 0, 0, 0, 0, 1, 1, 1};

private:
    QD_MEDIA m_qdma;
    QD_MEDIA m_qdmd;
    std::int32_t m_acquired = 0;
};
