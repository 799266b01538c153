// The demo game's sprite banks become GPU textures when their sprite sheet is finished.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "QD/qd_image_store.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_sprite.hpp"
#include "tests/framework/graphics/texture_engine.hpp"
#include "tests/support/decode_work.hpp"
#include "tests/support/scoped_memory_limit.hpp"
#include "tests/support/thread_wait.hpp"
#include "tools/demogame/demo_game.hpp"
#include "tools/demogame/demo_media.hpp"

namespace hvn {
namespace qd_texture_bank_test {

// Takes sprites and single textures through Acquire, IsReady, Finish and Release, and checks the
// GPU texture, the decoded image and the memory counts on the way. SetUp writes the demo's files
// to the working folder and builds the project from which sprites are fetched by guid. Bank 0 of
// the main sprite also serves as a source of PNG bytes for textures built by hand. The image store
// and the ledger outlive a single texture, so their counts are compared with values read
// beforehand.
class QDTextureBanks : public test::TextureEngine {
protected:
    void SetUp() override {
        TextureEngine::SetUp();
        // A fatal assertion in the base only returns from the base's SetUp, so it has to be asked
        // about here before going on.
        if (HasFatalFailure()) return;
        // No archive mounted: the banks read their files from the working folder.
        for (const auto& [name, bytes] : demogame::BuildDemoEntries({})) {
            const std::filesystem::path path(name);
            // A bare file name has an empty parent path, and then there is no folder to create.
            if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, before a bank can read it.
            std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        demogame::BuildDemoProject(m_project);
    }

    // Acquire, is-ready until true, finish: as the runtime drives every asset.
    QD_SPRITE& loaded(std::int32_t guid) {
        auto* sprite = dynamic_cast<QD_SPRITE*>(m_project.FindMng(guid));
        EXPECT_NE(sprite, nullptr);
        sprite->Acquire();
        hvn::test::StepUntil([&] { return sprite->IsReady(); }, [] { std::this_thread::yield(); }, "the sprite's load");
        sprite->Finish();
        return *sprite;
    }

    QD_PROJECT m_project;
};

TEST_F(QDTextureBanks, EveryNamedBankOfTheSpriteSheetsIsATexture) {
    int made = 0;
    for (const std::int32_t guid : {demogame::guid::SPR_MAIN, demogame::guid::SPR_FONT}) {
        QD_SPRITE& sprite = loaded(guid);
        for (std::int32_t b = 0; b < QD_SPRITE::kBankCount; ++b) {
            const QD_TEXTURE& bank = sprite.Bank(b);
            if (bank.IMAGENAME.empty()) continue;  // never loaded
            SCOPED_TRACE(bank.IMAGENAME);
            ASSERT_NE(bank.GetTexture(), nullptr);
            const Texture& texture = *bank.GetTexture();
            EXPECT_FALSE(texture.isEmpty());
            EXPECT_EQ(float(texture.width()), bank.SIZEX);
            EXPECT_EQ(float(texture.height()), bank.SIZEY);
            EXPECT_NE(textures().getObject(texture.id()), nullptr);
            // Nothing reads the pixels again: the texture alone holds them.
            EXPECT_EQ(bank.GetImage(), nullptr);
            // The image is gone, but four bytes per pixel stay counted for the texture.
            EXPECT_EQ(bank.Decoded()->HeldBytes(), int64(bank.SIZEX * bank.SIZEY) * 4);
            ++made;
        }
        sprite.Release();
    }
    // Keeps the test from passing with the banks all skipped as unnamed.
    EXPECT_GE(made, 2);
}

TEST_F(QDTextureBanks, TheLastReleaseFreesTheTexture) {
    std::ifstream file(loaded(demogame::guid::SPR_MAIN).Bank(0).IMAGENAME, std::ios::binary);
    const std::vector<std::uint8_t> png(std::istreambuf_iterator<char>(file), {});
    ASSERT_FALSE(png.empty());

    QD_TEXTURE reference;
    reference.IMAGENAME = "builtin.png";
    reference.Embed(png);
    // Two references but one Finish: the first Release below must leave the texture alone, and the
    // second must free it.
    reference.Acquire();
    reference.Acquire();
    ASSERT_TRUE(reference.IsReady());
    reference.Finish();
    ASSERT_NE(reference.GetTexture(), nullptr);
    // Read now, because the texture can no longer be asked for its ID after the last Release.
    const AssetID id = reference.GetTexture()->id();
    reference.Release();
    EXPECT_NE(reference.GetTexture(), nullptr);
    reference.Release();
    EXPECT_EQ(reference.GetTexture(), nullptr);
    EXPECT_EQ(textures().getObject(id), nullptr);
}

// Pixels and texture both exist while the texture is made: a picture is decoded only when the
// ledger has room for it twice beside its decode's own buffers, and then holds it once.
TEST_F(QDTextureBanks, APictureIsMadeOnlyWithRoomForItsTextureToo) {
    std::ifstream file(loaded(demogame::guid::SPR_MAIN).Bank(0).IMAGENAME, std::ios::binary);
    const std::vector<std::uint8_t> png(std::istreambuf_iterator<char>(file), {});
    QD_IMAGE_STORE& store = QD_IMAGE_STORE::Instance();
    MemoryLedger& ledger = MemoryLedger::Process();
    const int64 before = store.HeldBytes();
    const int64 held = ledger.held();
    const int64 bytes = int64{demogame::kBankSide} * demogame::kBankSide * 4;
    const int64 work = test::DecodeWork(png);
    ASSERT_GT(work, 0);
    // One byte decides. A 64 by 64 picture, for example, holds 16384 bytes, so it would need 32768
    // plus the decode's own buffers; with one byte less it is refused.
    for (const auto& [room, made] : {std::pair{2 * bytes + work - 1, false}, std::pair{2 * bytes + work, true}}) {
        SCOPED_TRACE(room);
        // Declared before the reference, so the limit is lifted only after the reference is
        // destroyed.
        const test::ScopedMemoryLimit limit(test::ScopedMemoryLimit::Room(room));
        const int64 refusals = ledger.refusals();
        QD_TEXTURE reference;
        reference.IMAGENAME = "builtin.png";
        reference.Embed(png);
        reference.Acquire();
        // Called without polling IsReady first, so the decode must be done or refused by the time
        // this returns.
        reference.Finish();
        EXPECT_EQ(reference.IsDecoded(), made);
        EXPECT_EQ(store.HeldBytes() - before, made ? bytes : 0);
        // The size counts once and not twice, which shows that the pixels were given back after
        // the texture was made.
        EXPECT_EQ(ledger.held() - held, made ? bytes : 0) << "the texture alone once made";
        // Exactly one refusal: a second attempt within the same load would count again.
        EXPECT_EQ(ledger.refusals() - refusals, made ? 0 : 1);
        reference.Release();
    }
    EXPECT_EQ(store.HeldBytes(), before);
    EXPECT_EQ(ledger.held(), held);
}

} // namespace qd_texture_bank_test
}  // namespace hvn
