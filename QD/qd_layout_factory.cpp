// QD_CreateLayoutPart: one table row per part kind.
#include <array>

#include "QD/qd_layout_parts.hpp"
#include "QD/qd_layout_ranking.hpp"
#include "QD/qd_layout_shop.hpp"
#include "QD/qd_layout_sprite.hpp"
#include "QD/qd_layout_text.hpp"

namespace {

using Creator = std::unique_ptr<QD_LAYOUT_PARTS> (*)();

// Gives a part class a creator of the one signature that kCreators can store. The object is
// returned as its base type and holds its constructor's values.
template <class T>
std::unique_ptr<QD_LAYOUT_PARTS> CreateLayoutPart() {
    return std::make_unique<T>();
}

// Indexed by type.
constexpr std::array<Creator, QD_PART_TYPE_COUNT> kCreators = {
    &CreateLayoutPart<QD_LAYOUT_SCREEN>,  &CreateLayoutPart<QD_LAYOUT_TEXT>,   &CreateLayoutPart<QD_LAYOUT_MAIN>,  &CreateLayoutPart<QD_LAYOUT_SPRITE>,
    &CreateLayoutPart<QD_LAYOUT_SCORE>,   &CreateLayoutPart<QD_LAYOUT_LEFT>,   &CreateLayoutPart<QD_LAYOUT_BOMB>,  &CreateLayoutPart<QD_LAYOUT_GAUGE>,
    &CreateLayoutPart<QD_LAYOUT_RANKING>, &CreateLayoutPart<QD_LAYOUT_WEAPON>, &CreateLayoutPart<QD_LAYOUT_POW>,   &CreateLayoutPart<QD_LAYOUT_COMBO>,
    &CreateLayoutPart<QD_LAYOUT_WORK>,    &CreateLayoutPart<QD_LAYOUT_SHOPITEM>,
};

} // namespace

std::unique_ptr<QD_LAYOUT_PARTS> QD_CreateLayoutPart(std::int32_t type) {
    // Must come before the cast to size_t, where -1 would turn into a huge index.
    if (type < 0 || type >= QD_PART_TYPE_COUNT) {
        return nullptr;
    }
    // Type 7 calls the creator of QD_LAYOUT_GAUGE. Raising QD_PART_TYPE_COUNT without adding a row
    // would leave a null pointer here to be called.
    return kCreators[static_cast<std::size_t>(type)]();
}
