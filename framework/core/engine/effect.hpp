#pragma once
// hvn::IEffect: one short-lived effect of an effect group (CEffect). It is called every time its
// group runs, with the seconds since it was added, until it reports that it is done or for at
// most 10 seconds.
#include <memory>
#include <utility>

#include "framework/core/base/array.hpp"

namespace hvn {

class IEffect {
public:
    virtual ~IEffect() = default;
    // t: the effect's elapsed seconds. False when the effect has finished.
    virtual bool update(double t) = 0;
};

// One effect group: its running effects with their elapsed seconds, in the order added.
struct EffectData {
    Array<std::pair<std::unique_ptr<IEffect>, double>> effects;
    double pending = 0.0; // seconds added to every effect at the next updateEffects
    double speed = 1.0;   // time scale; 0 and negative values are kept as they are
    bool valid = true;
    bool paused = false;
};

} // namespace hvn
