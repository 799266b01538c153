#pragma once
// Frame pacing: each frame ends no earlier than the frame time after the previous one. The thread
// sleeps until 1 ms before the end and spins for the rest, so the rate holds to the counter's
// accuracy while the processor is free for most of the wait. (Giving the time slice back instead
// of sleeping returns at once on Linux: the wait would spin whole.) The game steps at the
// project's own rate inside the paced frames (ZT_STEP_GATE). Application thread only.
#include <cstdint>

// The counter that paces the frames; tests drive a fake one.
class ZT_PACE_CLOCK {
public:
    virtual ~ZT_PACE_CLOCK() = default;
    virtual std::int64_t Counter() = 0;
    virtual std::int64_t Frequency() const = 0; // counts per second
    // Sleeps about that long; it may wake a little late.
    virtual void Sleep(double ms) = 0;
};

// The steady clock in nanoseconds.
class ZT_STEADY_CLOCK final : public ZT_PACE_CLOCK {
public:
    std::int64_t Counter() override;
    std::int64_t Frequency() const override { return 1'000'000'000; }
    void Sleep(double ms) override;
};

class ZT_FRAME_PACER {
public:
    // What is left of a frame when the sleeping ends: more than a wake-up is late by on a busy
    // machine, so the frame still ends on time.
    static constexpr double SpinMs = 1.0;

    // 1000 / clamp(fps, 60, 360) milliseconds.
    static double FrameTimeMs(std::int32_t fps) noexcept;

    ZT_FRAME_PACER(ZT_PACE_CLOCK& clock, double frameTimeMs) noexcept : m_clock(clock), m_frameMs(frameTimeMs) {}

    // Waits until the frame time has passed since the previous call's end. The first call
    // measures from counter 0, so it does not wait.
    void Wait();
    double ElapsedMs() const noexcept { return m_elapsedMs; }
    double FrameMs() const noexcept { return m_frameMs; }

private:
    double Measure(std::int64_t& now);

    ZT_PACE_CLOCK& m_clock;
    double m_frameMs;
    std::int64_t m_previousEnd = 0;
    double m_elapsedMs = 0.0;
};

// Which paced frames run a game step: the game advances at the project's rate (steps of 1/FPS s)
// while frames run at clamp(FPS, 60, 360); above 360 the game steps every frame.
class ZT_STEP_GATE {
public:
    explicit ZT_STEP_GATE(std::int32_t fps) noexcept;
    // True when this frame's step is due.
    bool Due() noexcept;

private:
    double m_rate;
    double m_credit = 0.0;
};
