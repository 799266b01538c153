#include "QD/qd_project.hpp"

#include "QD/qd_font.hpp"
#include "QD/qd_layout.hpp"
#include "QD/qd_music.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_player.hpp"
#include "QD/qd_script.hpp"
#include "QD/qd_sound.hpp"
#include "QD/qd_sprite.hpp"
#include "QD/qd_stage.hpp"

QD_PROJECT::QD_PROJECT() {
    const auto& names = QD_DefaultCategoryNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        categoryNames[i] = names[i];
    }
}

QD_PROJECT::~QD_PROJECT() { Clear(); }

void QD_PROJECT::Clear() {
    for (QD_MNG* mng : managers) {
        delete mng;
    }
    managers.Clear();
    stages.Clear();
    players.Clear();
    sprites.Clear();
    for (QD_MNG_REF* ref : {&MAINLAYOUT, &MAINLAYOUTV, &SYSTEMFONT, &DEFSCRIPT, &DEBUGTAMA, &DEFEXPLOSION,
                            &DEFSEEXP, &STAGETITLE, &STAGERANKING, &STAGEPLAYER, &STAGEOP, &STAGEED,
                            &STAGEOVER, &SEPAUSE, &OVERBGM}) {
        ref->GUID = 0;
    }
    // Every resolved pointer named a manager deleted above; FindMng of a special GUID and the next
    // link pass must not reach them.
    for (QD_MNG_REF* ref : {&MAINLAYOUT, &MAINLAYOUTV, &SYSTEMFONT, &DEFSCRIPT, &DEBUGTAMA, &DEFEXPLOSION,
                            &DEFSEEXP, &DEFSTAGE, &STAGETITLE, &STAGERANKING, &STAGEPLAYER, &STAGEOP,
                            &STAGEED, &STAGEOVER, &SEPAUSE, &OVERBGM, &EXEC.STAGEGUID, &EXEC.CHARAGUID,
                            &EXEC.GROUPGUID, &EXEC.DANMAKGUID, &startTarget}) {
        ref->mng = nullptr;
    }
    OVERSEQ = 0;
    achievements.clear();
    leaderboards.clear();
}

QD_MNG* QD_PROJECT::FindMng(std::int32_t guid) const noexcept {
    switch (guid) {
    case 0:
        return nullptr;
    case QD_GUID_DEBUGTAMA:
        return DEBUGTAMA.mng;
    case QD_GUID_DEFSEEXP:
        return DEFSEEXP.mng;
    case QD_GUID_DEFEXPLOSION:
        return DEFEXPLOSION.mng;
    default:
        for (QD_MNG* mng : managers) {
            if (mng->GUID == guid) {
                return mng;
            }
        }
        return nullptr;
    }
}

namespace {

// Sets the reference's pointer from its GUID; a manager of another kind than T counts as none.
template <class T>
void Resolve(const QD_PROJECT& project, QD_MNG_REF& ref) {
    ref.mng = project.FindMngAs<T>(ref.GUID);
}

template <class T>
void ResolveAll(const QD_PROJECT& project, QD_ARRAY<QD_MNG_REF>& refs) {
    for (QD_MNG_REF& ref : refs) {
        Resolve<T>(project, ref);
    }
}

} // namespace

void QD_PROJECT::Link() {
    // The order matters: a special GUID takes the built-in pointer as it stands at that moment,
    // so DEFEXPLOSION sees the new DEBUGTAMA, and everything from DEFSTAGE on sees all three new.
    Resolve<QD_LAYOUT>(*this, MAINLAYOUT);
    Resolve<QD_LAYOUT>(*this, MAINLAYOUTV);
    Resolve<QD_FONT>(*this, SYSTEMFONT);
    Resolve<QD_SCRIPT>(*this, DEFSCRIPT);
    Resolve<QD_OBJECT>(*this, DEBUGTAMA);
    Resolve<QD_OBJECT>(*this, DEFEXPLOSION);
    Resolve<QD_SOUND>(*this, DEFSEEXP);
    for (QD_MNG_REF* stage : {&DEFSTAGE, &STAGETITLE, &STAGERANKING, &STAGEPLAYER, &STAGEOP, &STAGEED, &STAGEOVER}) {
        Resolve<QD_STAGE>(*this, *stage);
    }
    Resolve<QD_SOUND>(*this, SEPAUSE);
    Resolve<QD_MUSIC>(*this, OVERBGM);
    ResolveAll<QD_STAGE>(*this, stages);
    ResolveAll<QD_PLAYER>(*this, players);
    ResolveAll<QD_SPRITE>(*this, sprites);
    for (QD_MNG* mng : managers) {
        mng->Link();
    }
}
