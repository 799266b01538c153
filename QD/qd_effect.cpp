#include "QD/qd_effect.hpp"

#include "QD/qd_node.hpp"
#include "QD/qd_record_count.hpp"

void QD_EFFECT::Load(const QD_NODE& node) {
    seeds.clear();
    QD_MNG::Load(node);
    // A seed holds nothing the player reads, so its child (or the empty node) is not looked at.
    seeds.resize(static_cast<std::size_t>(
        ChargedRecords(QD_ReadRecordCount(node, "SEEDNUM", kMaxSeeds), sizeof(QD_EFFECT_SEED), "effect seeds")));
}

void QD_EFFECT::Save(QD_NODE& node) const {
    QD_MNG::Save(node);
    node.WriteInt("SEEDNUM", static_cast<std::int32_t>(seeds.size()));
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        node.CreateIndexedChild("SEED", static_cast<std::int32_t>(i));
    }
}
