/*
 * Gives the mixer a sample rate but no thread: the mix function is ignored, since RenderOffline
 * mixes on the caller's own thread. A requested rate of 0 becomes 44100.
 */
#include "sys/xaudio2/output.hpp"

namespace hvn::sys::xaudio2 {
namespace {

constexpr uint32_t kOfflineDefaultRate = 44100;

class OfflineOutput final : public Output {
public:
    explicit OfflineOutput(uint32_t rate) : m_rate(rate) {}
    uint32_t sampleRate() const override { return m_rate; }
    bool isOffline() const override { return true; }

private:
    uint32_t m_rate;
};

} // namespace

std::unique_ptr<Output> OpenOfflineOutput(uint32_t sampleRate, MixFunction, void*) {
    return std::make_unique<OfflineOutput>(sampleRate ? sampleRate : kOfflineDefaultRate);
}

} // namespace hvn::sys::xaudio2
