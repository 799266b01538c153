/*
 * Advances groups of short effects in two stages. update measures the time since its last call and
 * leaves each group its scaled share as pending seconds; updateEffects then adds that share to the
 * group's effects, calls them and removes the finished ones. A group's effects therefore move only
 * when both are called, update first.
 */
#include "framework/core/engine/engine_effect.hpp"

#include <cmath>

#include "framework/core/api/logger.hpp"
#include "framework/core/base/error.hpp"
#include "framework/core/time/time.hpp"

namespace hvn {

CEffect::CEffect() : CEffect(&Time::GetMicrosec) {}

CEffect::CEffect(Clock clock) : m_clock(clock) {}

CEffect::~CEffect() {
    Logger.write(LogKind::Trace, U"CEffect::~CEffect()");
    // The table's own destructor then logs the release of every remaining group.
}

void CEffect::init() {
    Logger.write(LogKind::Trace, U"CEffect::init()");
    auto nullGroup = std::make_unique<EffectData>();
    if (!nullGroup->valid) throw EngineError(U"Null Effect initialization failed");
    m_groups.setNullData(std::move(nullGroup));
    Logger.write(LogKind::Info, U"ℹ️ CEffect initialized");
}

void CEffect::update() {
    const uint64 now = m_clock();
    // Zero stands for no earlier reading: the first call only records the time, so the clock's
    // whole value is not taken for a frame.
    if (m_previousMicrosec == 0) {
        m_previousMicrosec = now;
        return;
    }
    const double delta = static_cast<double>(now - m_previousMicrosec);
    m_previousMicrosec = now;
    // Overwritten, not accumulated: a group advances by the last frame's time only.
    m_groups.forEach([delta](uint32, EffectData& group) {
        // Cut to whole microseconds before the division: 16667 at speed 0.5 gives 8333.5, then
        // 8333, then 0.008333 seconds.
        group.pending = group.paused ? 0.0 : std::trunc(delta * group.speed) / 1'000'000.0;
    });
}

uint32 CEffect::create() {
    auto group = std::make_unique<EffectData>();
    if (!group->valid) return 0;
    return m_groups.add(std::move(group), String());
}

void CEffect::release(uint32 id) {
    m_groups.erase(id);
}

void CEffect::add(uint32 id, std::unique_ptr<IEffect>&& effect) {
    if (!effect) return;
    EffectData* group = m_groups[id];
    // The effect has not been moved yet, so on this return it stays with the caller.
    if (!group || group->paused) return;
    group->effects.emplace_back(std::move(effect), 0.0);
}

size_t CEffect::num_effects(uint32 id) {
    const EffectData* group = m_groups[id];
    return group ? group->effects.size() : 0;
}

// updateEffects still calls the effects of a paused group, but from the next update on their time
// stands still.
void CEffect::pause(uint32 id) {
    if (EffectData* group = m_groups[id]) group->paused = true;
}

bool CEffect::isPaused(uint32 id) {
    const EffectData* group = m_groups[id];
    return group && group->paused;
}

void CEffect::resume(uint32 id) {
    if (EffectData* group = m_groups[id]) group->paused = false;
}

void CEffect::setSpeed(uint32 id, double speed) {
    if (EffectData* group = m_groups[id]) group->speed = speed;
}

double CEffect::getSpeed(uint32 id) {
    const EffectData* group = m_groups[id];
    return group ? group->speed : 1.0;
}

void CEffect::updateEffects(uint32 id) {
    EffectData* group = m_groups[id];
    if (!group) return;
    for (auto& effect : group->effects) effect.second += group->pending;
    // Spent once: a second call before the next update calls the effects again with unchanged
    // times.
    group->pending = 0.0;

    // By index: an effect's update may add effects to its own group, which can move the list.
    auto& effects = group->effects;
    // The size is read anew each round, so an effect added during the loop is called in this same
    // pass, with 0 seconds.
    for (size_t i = 0; i < effects.size();) {
        const double elapsed = effects[i].second;
        if (elapsed < 0.0) { // a negative speed ran its clock backwards
            ++i;
        } else if (elapsed > MaxLifeSeconds || !effects[i].first->update(elapsed)) {
            // The index stays, because the next effect slides into this place.
            effects.erase(effects.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

void CEffect::clear(uint32 id) {
    if (EffectData* group = m_groups[id]) group->effects.clear();
}

} // namespace hvn
