// QD_CreateLayoutPart: one table row per part kind.
#include <array>

#include "QD/qd_layout_parts.hpp"
#include "QD/qd_layout_ranking.hpp"
#include "QD/qd_layout_shop.hpp"
#include "QD/qd_layout_sprite.hpp"
#include "QD/qd_layout_text.hpp"

namespace {

using Creator = std::unique_ptr<QD_LAYOUT_PARTS> (*)();

template <class T>
std::unique_ptr<QD_LAYOUT_PARTS> Create() {
    return std::make_unique<T>();
}

// Indexed by type.
constexpr std::array<Creator, QD_PART_TYPE_COUNT> kCreators = {
    &Create<QD_LAYOUT_SCREEN>,  &Create<QD_LAYOUT_TEXT>,   &Create<QD_LAYOUT_MAIN>,  &Create<QD_LAYOUT_SPRITE>,
    &Create<QD_LAYOUT_SCORE>,   &Create<QD_LAYOUT_LEFT>,   &Create<QD_LAYOUT_BOMB>,  &Create<QD_LAYOUT_GAUGE>,
    &Create<QD_LAYOUT_RANKING>, &Create<QD_LAYOUT_WEAPON>, &Create<QD_LAYOUT_POW>,   &Create<QD_LAYOUT_COMBO>,
    &Create<QD_LAYOUT_WORK>,    &Create<QD_LAYOUT_SHOPITEM>,
};

} // namespace

std::unique_ptr<QD_LAYOUT_PARTS> QD_CreateLayoutPart(std::int32_t type) {
    if (type < 0 || type >= QD_PART_TYPE_COUNT) {
        return nullptr;
    }
    return kCreators[static_cast<std::size_t>(type)]();
}
