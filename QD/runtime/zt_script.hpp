#pragma once
// ZT_SCRIPT: the task-script context every runtime object embeds. The runtime binds it to the
// object and its QD_SCRIPT, starts tasks and steps it once per update.
//
// The interpreter that walks the sheets is not built yet: this context keeps what the runtime
// relies on (binding, the 16 task switches, the four work buffers, the velocity-reset request and
// the scripted-movement word) and its Update runs nothing, answering false.
// Application thread only.
#include <array>
#include <cstdint>
#include <vector>

class QD_SCRIPT;
class ZT_GAME;
struct ZT_OBJECT;

class ZT_SCRIPT {
public:
    static constexpr std::int32_t kTasks = 16;
    static constexpr std::int32_t kWorkBuffers = 4;
    // Tasks the runtime starts on events.
    static constexpr std::int32_t kTaskAttackHit = 9;
    static constexpr std::int32_t kTaskDefenceHit = 10;
    static constexpr std::int32_t kTaskDestroyed = 11;
    static constexpr std::int32_t kTaskWallHit = 14;

    // Binds the context and starts every task whose sheet starts by itself (sheet 0 always).
    void Init(ZT_GAME* owner, ZT_OBJECT* self, const QD_SCRIPT* source);
    // Activates a task; it begins at its start cell unless resume is set and it already ran.
    void StartTask(std::int32_t task, std::int32_t resume);
    // Runs the tasks for one frame; true when the object must not be processed further in this
    // frame. Always false until the interpreter exists.
    bool Update();
    // Frees the four work buffers.
    void FreeWork();
    // Unbinds, stops every task and frees the work buffers.
    void Clear();

    ZT_GAME* game = nullptr;
    ZT_OBJECT* object = nullptr;
    const QD_SCRIPT* script = nullptr;
    std::array<bool, kTasks> active{};
    std::array<bool, kTasks> started{}; // ran at least once since Init
    std::array<std::vector<std::uint8_t>, kWorkBuffers> work;
    std::int32_t velocityReset = 0;   // the object update zeroes the velocity and clears it
    std::int32_t movementRunning = 0; // while set, a velocity reset waits
};
