#include "framework/core/engine/asset.hpp"

#include <chrono>

namespace hvn {

StringView AssetTypeName(AssetType type) noexcept {
    switch (type) {
    case AssetType::Audio: return U"Audio";
    case AssetType::Texture: return U"Texture";
    case AssetType::Font: return U"Font";
    }
    return U"Unknown";
}

bool IAsset::update() {
    if (m_state == State::AsyncLoading && m_pending.valid() &&
        m_pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        takeResult();
    }
    return false;
}

void IAsset::wait() {
    if (m_state == State::AsyncLoading && m_pending.valid()) takeResult();
}

void IAsset::startAsyncLoad(std::future<bool>&& pending) {
    m_pending = std::move(pending);
    m_state = m_pending.valid() ? State::AsyncLoading : State::Failed;
}

// A background load that threw counts as failed: the exception is not lost silently, the
// asset simply reports that it did not load.
void IAsset::takeResult() {
    bool loaded = false;
    try {
        loaded = m_pending.get();
    } catch (...) {
        loaded = false;
    }
    m_pending = {};
    m_state = loaded ? State::Loaded : State::Failed;
}

} // namespace hvn
