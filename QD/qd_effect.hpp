#pragma once
// QD_EFFECT: an effect (asset kind 7): a list of seed records that the player stores and writes
// back but does not interpret. A new effect has no seeds.
#include <cstdint>
#include <vector>

#include "QD/qd_mng.hpp"

// One seed: an indexed child "SEED" of the effect's node whose keys the player neither reads nor
// writes.
struct QD_EFFECT_SEED {};

class QD_EFFECT : public QD_MNG {
public:
    static constexpr std::int32_t KIND = QD_KIND_EFFECT;
    // Most seeds a load makes; far beyond what an effect holds.
    static constexpr std::int32_t kMaxSeeds = 65536;

    QD_EFFECT() { kind = KIND; }

    // Empties the list, reads the base keys, then makes one seed per SEEDNUM (none when absent).
    void Load(const QD_NODE& node) override;
    // The base keys, SEEDNUM, then one empty indexed child "SEED" per seed.
    void Save(QD_NODE& node) const override;

    std::vector<QD_EFFECT_SEED> seeds;
};
