// The sound, music, barrage, effect, font and formation kinds on the road from a real archive:
// saved by an editor project, packed, mounted, read back, linked and saved again.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "QD/qd_danmak.hpp"
#include "QD/qd_effect.hpp"
#include "QD/qd_font.hpp"
#include "QD/qd_group.hpp"
#include "QD/qd_music.hpp"
#include "QD/qd_node_read.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_sound.hpp"
#include "QD/qd_sprite.hpp"
#include "archive_fixture.hpp"
#include "mng_round_trip.hpp"
#include "wait_until.hpp"

namespace {

// An editor project with one asset of each kind under test, plus the sprite and character they
// refer to.
void FillEditorProject(QD_PROJECT& editor) {
    editor.GUIDCOUNTER = 1;
    // GUIDs in creation order: sprite 1, character 2, sound 3, music 4, barrage 5, effect 6,
    // font 7, formation 8.
    auto* sprite = QD_MngCast<QD_SPRITE>(editor.CreateMng(QD_KIND_SPRITE));
    auto* object = QD_MngCast<QD_OBJECT>(editor.CreateMng(QD_KIND_OBJECT));
    auto* sound = QD_MngCast<QD_SOUND>(editor.CreateMng(QD_KIND_SOUND));
    sound->SOUNDNAME = "se/hit.wav";
    sound->VOLUME = 80;
    QD_MngCast<QD_MUSIC>(editor.CreateMng(QD_KIND_MUSIC))->MUSICNAME = "bgm/title.ogg";
    QD_MngCast<QD_DANMAK>(editor.CreateMng(QD_KIND_DANMAK))->TARGETMODE = 2;
    QD_MngCast<QD_EFFECT>(editor.CreateMng(QD_KIND_EFFECT))->seeds.resize(2);
    auto* font = QD_MngCast<QD_FONT>(editor.CreateMng(QD_KIND_FONT));
    font->SPRITEGUID = sprite->GUID;
    font->KERNINGX = 1;
    auto* group = QD_MngCast<QD_GROUP>(editor.CreateMng(QD_KIND_GROUP));
    group->SCORE = 300;
    group->members.resize(2);
    group->members[0].OBJECTGUID = object->GUID;
    group->members[1].OBJECTGUID = sound->GUID; // the wrong kind
}

// The project data: each manager saved into its MNG_%02d_%04d child, with the counts.
Bytes ProjectImage(const QD_PROJECT& editor) {
    QD_NODE root;
    std::map<std::int32_t, std::int32_t> counts;
    for (const QD_MNG* mng : editor.managers) {
        mng->Save(*root.CreateChild(QD_KeyName("MNG_%02d_%04d", mng->kind, counts[mng->kind]++)));
    }
    for (const auto& [kind, count] : counts) {
        root.WriteInt(QD_KeyName("MNGNUM_%02d", kind), count);
    }
    return ImageOf(root);
}

} // namespace

using QD_ASSETS_Archive = ArchiveFixture;

TEST_F(QD_ASSETS_Archive, KindsLoadLinkAndSaveBackFromAnArchive) {
    QD_PROJECT editor;
    FillEditorProject(editor);
    const Bytes wave = {'R', 'I', 'F', 'F', 9, 9};
    QD_LOADER::Start();
    MountArchive("game.dat", {{"project.qdd", ProjectImage(editor)}, {"se/hit.wav", wave}});

    QD_BUFFER image;
    const std::int32_t size = QD_ARCHIVE::GetFileSize("project.qdd");
    WaitFor(QD_ARCHIVE::LoadFile("project.qdd", &image));
    ASSERT_NE(image, nullptr);
    QD_NODE root(QD_NODE::NoBuffer{});
    ASSERT_EQ(root.Parse(image.get(), static_cast<std::size_t>(size)), size);

    QD_PROJECT project; // editor mode, so the editor's keys survive too
    project.Load(root);
    ASSERT_EQ(project.managers.Count(), editor.managers.Count());
    // Every manager saves back exactly what the editor saved.
    for (std::int32_t i = 0; i < project.managers.Count(); ++i) {
        QD_MNG* mng = project.managers[i];
        SCOPED_TRACE(mng->kind);
        const QD_MNG* original = editor.FindMng(mng->GUID);
        ASSERT_NE(original, nullptr);
        QD_NODE before, after;
        original->Save(before);
        mng->Save(after);
        EXPECT_EQ(ImageOf(after), ImageOf(before));
    }

    project.Link();
    auto* font = project.FindMngAs<QD_FONT>(7);
    auto* group = project.FindMngAs<QD_GROUP>(8);
    ASSERT_NE(font, nullptr);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(font->sprite, project.FindMngAs<QD_SPRITE>(1));
    ASSERT_EQ(group->members.size(), 2u);
    EXPECT_EQ(group->members[0].object, project.FindMngAs<QD_OBJECT>(2));
    EXPECT_EQ(group->members[1].object, nullptr) << "GUID 3 names a sound";

    auto* sound = project.FindMngAs<QD_SOUND>(3);
    ASSERT_NE(sound, nullptr);
    sound->Acquire();
    ASSERT_TRUE(qd_test::WaitUntil([&] { return sound->IsReady(); }, "loading the sound"));
    sound->Finish();
    ASSERT_NE(sound->media.Bytes(), nullptr);
    EXPECT_EQ(Bytes(sound->media.Bytes(), sound->media.Bytes() + sound->media.Size()), wave);
    sound->Release();
    EXPECT_EQ(sound->media.Bytes(), nullptr);
}
