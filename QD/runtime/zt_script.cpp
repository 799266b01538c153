/*
 * Keeps a context's binding, task switches and work buffers; starting a task only sets its two
 * flags.
 */
#include "QD/runtime/zt_script.hpp"

#include "QD/qd_script.hpp"

void ZT_SCRIPT::Init(ZT_GAME* owner, ZT_OBJECT* self, const QD_SCRIPT* source) {
    game = owner;
    object = self;
    script = source;
    // Reset before the null check, so a rebinding without a script leaves no task active.
    active = {};
    started = {};
    if (source == nullptr) {
        return;
    }
    for (std::int32_t t = 0; t < kTasks; ++t) {
        if (t == 0 || source->sheets[static_cast<std::size_t>(t)].AUTOSTART) {
            StartTask(t, 0);
        }
    }
}

void ZT_SCRIPT::StartTask(std::int32_t task, std::int32_t /*resume*/) {
    if (task < 0 || task >= kTasks) {
        return;
    }
    active[static_cast<std::size_t>(task)] = true;
    started[static_cast<std::size_t>(task)] = true;
}

bool ZT_SCRIPT::Update() { return false; }

void ZT_SCRIPT::FreeWork() {
    for (auto& buffer : work) {
        // Swapping with an empty temporary gives the capacity back, which clear() would keep.
        std::vector<std::uint8_t>().swap(buffer);
    }
}

void ZT_SCRIPT::Clear() {
    game = nullptr;
    object = nullptr;
    script = nullptr;
    active = {};
    started = {};
    velocityReset = 0;
    movementRunning = 0;
    FreeWork();
}
