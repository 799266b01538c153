#pragma once
// hvn::CEffect: the effect manager. Groups live in an AssetIDTable named "Effect"; ID 0 is the
// null group, made by init. Runs on the application thread (init on the process thread).
// Operations on an ID that is not in the table do nothing (getSpeed answers 1.0).
#include "framework/core/engine/asset_id_table.hpp"
#include "framework/core/interfaces/effect.hpp"

namespace hvn {

class CEffect final : public IHalvernEffect {
public:
    // Microseconds of a monotonic clock.
    using Clock = uint64 (*)();

    CEffect();
    // clock: the time source of update (tests pass their own).
    explicit CEffect(Clock clock);
    ~CEffect() override;

    void init() override;
    void update() override;

    uint32 create() override;
    void release(uint32 id) override;
    void add(uint32 id, std::unique_ptr<IEffect>&& effect) override;
    size_t num_effects(uint32 id) override;
    void pause(uint32 id) override;
    bool isPaused(uint32 id) override;
    void resume(uint32 id) override;
    void setSpeed(uint32 id, double speed) override;
    double getSpeed(uint32 id) override;
    void updateEffects(uint32 id) override;
    void clear(uint32 id) override;

    // An effect older than this is removed without being called.
    static constexpr double MaxLifeSeconds = 10.0;

private:
    AssetIDTable<EffectData> m_groups{U"Effect"};
    uint64 m_previousMicrosec = 0;
    Clock m_clock;
};

} // namespace hvn
