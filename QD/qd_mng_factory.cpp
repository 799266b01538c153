// QD_PROJECT::CreateMng: the manager factory, one table row per kind.
#include <array>
#include <memory>

#include "QD/qd_danmak.hpp"
#include "QD/qd_effect.hpp"
#include "QD/qd_font.hpp"
#include "QD/qd_group.hpp"
#include "QD/qd_layout.hpp"
#include "QD/qd_model.hpp"
#include "QD/qd_music.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_path.hpp"
#include "QD/qd_player.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_script.hpp"
#include "QD/qd_scroll.hpp"
#include "QD/qd_sound.hpp"
#include "QD/qd_sprite.hpp"
#include "QD/qd_stage.hpp"

namespace {

using MngCreator = std::unique_ptr<QD_MNG> (*)(const QD_PROJECT&);

template <class T>
std::unique_ptr<QD_MNG> Create(const QD_PROJECT& project) {
    auto mng = std::make_unique<T>();
    // The kind's own, or the base's empty one; a kind whose defaults follow the project's settings
    // takes the project.
    if constexpr (requires(T& kind) { kind.InitNew(project); }) {
        mng->InitNew(project);
    } else {
        mng->InitNew();
    }
    return mng;
}

struct Row {
    std::int32_t kind;
    MngCreator create;
};

template <class T>
constexpr Row RowOf() {
    return {T::KIND, &Create<T>};
}

// Indexed by kind; row 0 is the unknown kind.
constexpr std::array<Row, QD_KIND_COUNT + 1> kMngCreators = {{
    {0, nullptr},
    RowOf<QD_SPRITE>(),
    RowOf<QD_SOUND>(),
    RowOf<QD_MUSIC>(),
    RowOf<QD_PLAYER>(),
    RowOf<QD_SCROLL>(),
    RowOf<QD_STAGE>(),
    RowOf<QD_EFFECT>(),
    RowOf<QD_DANMAK>(),
    RowOf<QD_SCRIPT>(),
    RowOf<QD_OBJECT>(),
    RowOf<QD_GROUP>(),
    RowOf<QD_FONT>(),
    RowOf<QD_LAYOUT>(),
    RowOf<QD_PATH>(),
    RowOf<QD_MODEL>(),
}};

constexpr bool RowsMatchKinds() {
    for (std::size_t i = 0; i < kMngCreators.size(); ++i) {
        if (kMngCreators[i].kind != static_cast<std::int32_t>(i)) {
            return false;
        }
    }
    return true;
}
static_assert(RowsMatchKinds(), "each kind's row sits at its kind number");

} // namespace

QD_MNG* QD_PROJECT::CreateMng(std::int32_t kind) {
    if (kind < 1 || kind > QD_KIND_COUNT) {
        return nullptr;
    }
    std::unique_ptr<QD_MNG> mng = kMngCreators[static_cast<std::size_t>(kind)].create(*this);
    mng->TITLE = "New Title";
    mng->owner = this;
    managers.Add(mng.get());
    mng->GUID = GUIDCOUNTER;
    // Wraps instead of overflowing; the player never creates that many managers.
    GUIDCOUNTER = static_cast<std::int32_t>(static_cast<std::uint32_t>(GUIDCOUNTER) + 1u);
    return mng.release();
}
