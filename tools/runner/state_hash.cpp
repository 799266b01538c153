#include "tools/runner/state_hash.hpp"

#include <sstream>
#include <string>

#include "QD/qd_object.hpp"
#include "QD/qd_project.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_player.hpp"

namespace runner {

void Fnv1a64::Add(const void* data, std::size_t size) noexcept {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        m_hash ^= bytes[i];
        m_hash *= 1099511628211ull;
    }
}

namespace {

void AddGenerator(Fnv1a64& hash, const QD_RANDOM& generator) {
    std::ostringstream text;
    text << generator.Engine();
    const std::string state = text.str();
    hash.Add(state.data(), state.size());
}

} // namespace

std::uint64_t StateHash(const ZT_GAME& game) {
    Fnv1a64 hash;
    for (const std::int32_t value :
         {ZT_SceneNumber(game.scene.current), ZT_SceneSubNumber(game.scene.sub), game.stage.index, game.stage.played, game.stage.frame, game.replay.speed}) {
        hash.AddValue(value);
    }
    // The continue screen's phase and counter mean nothing while it is off, and they keep the last
    // game's values until the next death: a replay played after a game would differ in them.
    if (game.continueScreen.showing) {
        hash.AddValue(game.continueScreen.phase);
        hash.AddValue(game.continueScreen.counter);
    }
    // Not the recording and playback switches: a run and its replay must hash alike.
    for (const bool flag : {game.pause.paused, game.step.halted, game.continueScreen.showing, game.step.timeStop}) {
        hash.AddValue(static_cast<std::uint8_t>(flag));
    }
    // The game's own masks: during playback they come from the recording.
    for (const std::uint32_t mask : {game.input.held, game.input.pressed, game.input.released, game.input.repeatMask}) {
        hash.AddValue(mask);
    }
    AddGenerator(hash, game.project->random[0]);
    AddGenerator(hash, game.project->random[1]);
    for (const ZT_OBJECT* o : game.lists.objects) {
        hash.AddValue(o->Serial);
        hash.AddValue(o->Def != nullptr ? o->Def->GUID : 0);
        for (const float f : {o->Pos.x, o->Pos.y, o->Vel.x, o->Vel.y, o->World.Pos.x, o->World.Pos.y}) {
            hash.AddValue(f);
        }
        for (const std::int32_t value : {o->Life, o->PatternCode, o->Pattern}) {
            hash.AddValue(value);
        }
        hash.AddValue(o->Attrib);
        hash.AddValue(o->State);
    }
    for (const ZT_PLAYER* p : game.lists.players) {
        for (const std::int32_t value : {p->score, p->remains, p->bombs, p->continues, p->money}) {
            hash.AddValue(value);
        }
    }
    return hash.Value();
}

} // namespace runner
