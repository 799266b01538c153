#include "QD/qd_texture.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "QD/qd_archive.hpp"
#include "QD/qd_assert.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"
#include "framework/core/api/logger.hpp"
#include "framework/core/base/memory_ledger.hpp"
#include "framework/core/io/byte_array.hpp"
#include "framework/core/io/folder_handle.hpp"
#include "framework/core/io/regular_file.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/media/image_format.hpp"

namespace {

// Project texts are code page 932; the framework takes UTF-32.
hvn::String FrameworkName(const std::string& name) { return hvn::Unicode::FromCodePage(name, "CP932"); }

// A stored size the player keeps: 1 to 8192 pixels, else 0 (NaN included).
float SavedSide(float side) { return side >= 1.0f && side <= QD_TEXTURE::kMaxSide ? side : 0.0f; }

} // namespace

QD_TEXTURE::~QD_TEXTURE() {
    Clear();
    QD_ASSERT(m_image == nullptr);
}

void QD_TEXTURE::DropMedia() {
    while (m_media.References() > 0) {
        m_media.Release();
    }
}

void QD_TEXTURE::Clear() {
    m_image.reset();
    DropMedia();
    m_embedded.clear();
    m_embedded.shrink_to_fit();
    MEMORYSIZE = 0;
    IMAGENAME.clear();
    m_loadCount = 0;
    m_oversized = false;
    SIZEX = 0.0f;
    SIZEY = 0.0f;
    BUILDIN = false;
}

void QD_TEXTURE::Load(const QD_NODE& node) {
    Clear();
    SIZEX = QD_ReadFloat(node, "SIZEX", 0.0f);
    SIZEY = QD_ReadFloat(node, "SIZEY", 0.0f);
    IMAGENAME = QD_ReadString(node, "IMAGENAME", "");
    COLORKEY = static_cast<std::uint32_t>(QD_ReadInt(node, "COLORKEY", 0));
    BUILDIN = QD_ReadBool(node, "BUILDIN", false);
    MEMORYSIZE = QD_ReadInt(node, "MEMORYSIZE", 0);
    if (BUILDIN && MEMORYSIZE > 0) {
        // Only what the record holds: a MEMORYSIZE beyond it names bytes that do not exist, and
        // allocating them would let one number in the data ask for up to 2 GiB.
        const QD_NODE_RECORD* memory = node.Find("MEMORY");
        const std::uint8_t* payload = memory != nullptr ? memory->Payload() : nullptr;
        if (payload != nullptr) {
            const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(MEMORYSIZE), memory->Size());
            m_embedded.assign(payload, payload + count);
        }
    }
    UpdateInverses();
}

void QD_TEXTURE::Save(QD_NODE& node) {
    SIZEX = SavedSide(SIZEX);
    SIZEY = SavedSide(SIZEY);
    node.WriteFloat("SIZEX", SIZEX);
    node.WriteFloat("SIZEY", SIZEY);
    node.WriteString("IMAGENAME", IMAGENAME);
    node.WriteInt("COLORKEY", static_cast<std::int32_t>(COLORKEY));
    node.WriteBool("BUILDIN", BUILDIN);
    node.WriteInt("MEMORYSIZE", MEMORYSIZE);
    if (BUILDIN && !m_embedded.empty() && MEMORYSIZE >= 1) {
        const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(MEMORYSIZE), m_embedded.size());
        node.WriteArray("MEMORY", m_embedded.data(), static_cast<std::int32_t>(count));
    }
}

hvn::ImageFormat QD_TEXTURE::FormatOfFile(const hvn::IHalvernImageFormat* registry, const std::string& name) {
    return registry != nullptr ? registry->getFormatFromFilePath(FrameworkName(name)) : hvn::ImageFormat::Unspecified;
}

void QD_TEXTURE::CollectFiles(QD_FILE_LIST& files) const {
    if (!IMAGENAME.empty() && !BUILDIN) {
        files.push_back(IMAGENAME);
    }
}

void QD_TEXTURE::Embed(std::span<const std::uint8_t> bytes) {
    DropMedia();
    m_embedded.assign(bytes.begin(), bytes.end());
    MEMORYSIZE = static_cast<std::int32_t>(std::min<std::size_t>(bytes.size(), INT32_MAX));
    BUILDIN = true;
}

std::span<const std::uint8_t> QD_TEXTURE::Bytes() const noexcept {
    if (BUILDIN) {
        return m_embedded;
    }
    const std::uint8_t* bytes = m_media.Bytes();
    return bytes != nullptr ? std::span(bytes, static_cast<std::size_t>(m_media.Size())) : std::span<const std::uint8_t>();
}

void QD_TEXTURE::Acquire() {
    if (IMAGENAME.empty()) {
        return;
    }
    if (m_loadCount++ > 0 || BUILDIN) {
        return;
    }
    const hvn::IHalvernImageFormat* registry = hvn::detail::GetImageFormatRegistry();
    format = FormatOfFile(registry, IMAGENAME);
    MEMORYSIZE = QD_ARCHIVE::GetFileSize(IMAGENAME.c_str());
    // A file larger than any picture may take is not read; Finish holds it empty.
    m_oversized = MEMORYSIZE > QD_IMAGE_STORE::kMaxFileBytes;
    if (!m_oversized) {
        m_media.Acquire(IMAGENAME);
    }
}

bool QD_TEXTURE::IsReady() { return BUILDIN || m_media.IsReady(); }

void QD_TEXTURE::Finish() {
    if (m_image == nullptr && m_oversized && !BUILDIN) {
        TakeImage(QD_IMAGE_STORE::Instance().RefuseFile(IMAGENAME, static_cast<std::uint64_t>(MEMORYSIZE)));
    }
    if (m_image != nullptr || Bytes().empty()) {
        return;
    }
    CreateImage();
    // The picture is made: the file's bytes go, and the next acquire after the last release reads
    // the file again. Built-in bytes stay with the reference, which saves them.
    if (!BUILDIN) {
        m_media.DropBytes();
    }
}

void QD_TEXTURE::CollectPending(QD_PICTURE_LIST& pictures) const {
    const std::span<const std::uint8_t> bytes = Bytes();
    if (m_image == nullptr && !bytes.empty()) {
        pictures.push_back({IMAGENAME, bytes, format, COLORKEY, !BUILDIN});
    }
}

void QD_TEXTURE::Release() {
    if (m_loadCount == 0) {
        return;
    }
    if (--m_loadCount > 0) {
        return;
    }
    m_image.reset();
    if (!BUILDIN) {
        DropMedia();
    }
}

void QD_TEXTURE::CreateImage() {
    const std::span<const std::uint8_t> bytes = Bytes();
    if (bytes.empty()) {
        hvn::Logger.write(hvn::LogKind::Fail, U"TEXTURE ERROR" + FrameworkName(IMAGENAME));
        return;
    }
    TakeImage(QD_IMAGE_STORE::Instance().Decode(IMAGENAME, bytes, format, COLORKEY, !BUILDIN));
}

std::string QD_TEXTURE::CapturePath(std::int32_t captureId) {
    char path[32];
    std::snprintf(path, sizeof(path), "capture/cap%03d.png", captureId);
    return path;
}

void QD_TEXTURE::LoadCapture(std::int32_t captureId) {
    // Read back through the capture folder held beneath the game's folder, as the capture wrote it:
    // a link named "capture", or one at the file, is never followed.
    char name[32];
    std::snprintf(name, sizeof(name), "cap%03d.png", captureId);
    std::vector<std::uint8_t> bytes;
    const hvn::FileSystem::SharedFolder game = hvn::FileSystem::RunFolder();
    const hvn::FileSystem::FolderHandle folder =
        game != nullptr ? game->OpenBeneath("capture", false) : hvn::FileSystem::FolderHandle();
    const hvn::FileSystem::RegularFile file = hvn::FileSystem::OpenRegularFileIn(folder, name);
    hvn::LedgerCharge held;
    if (file.fd >= 0 && file.size > 0 && file.size <= QD_IMAGE_STORE::kMaxFileBytes) {
        held = hvn::LedgerCharge::Try(file.size);
        if (held.ok()) {
            bytes.resize(static_cast<std::size_t>(file.size));
            if (!hvn::FileSystem::ReadAll(file.fd, bytes.data(), bytes.size())) {
                bytes.clear();
            }
        }
    }
    if (file.fd >= 0) {
        ::close(file.fd);
    }
    if (bytes.empty()) {
        TakeImage(QD_IMAGE_STORE::Instance().Load({})); // none: the empty picture a missing file gives
        return;
    }
    const hvn::ReaderView reader(bytes.data(), bytes.size());
    const hvn::IHalvernImageFormat* registry = hvn::detail::GetImageFormatRegistry();
    const std::string path = CapturePath(captureId);
    const hvn::ImageFormat format = registry != nullptr
                                        ? registry->getFormatFromReader(reader, hvn::Unicode::FromUTF8(path))
                                        : hvn::ImageFormat::Unspecified;
    if (format == hvn::ImageFormat::Unspecified) {
        TakeImage(QD_IMAGE_STORE::Instance().Load({}));
        return;
    }
    TakeImage(QD_IMAGE_STORE::Instance().Decode(path, bytes, format, 0, false));
}

void QD_TEXTURE::TakeImage(std::shared_ptr<const QD_DECODED_IMAGE> image) {
    m_image = std::move(image);
    SIZEX = static_cast<float>(m_image->Width());
    SIZEY = static_cast<float>(m_image->Height());
    UpdateInverses();
}

// A size of 0 (not stored, or an image that did not decode) keeps the inverse it had instead of
// making it infinite.
void QD_TEXTURE::UpdateInverses() {
    if (SIZEX != 0.0f) {
        invSizeX = 1.0f / SIZEX;
    }
    if (SIZEY != 0.0f) {
        invSizeY = 1.0f / SIZEY;
    }
}
