#pragma once
// hvn::IAsset: an asset the named registry (CAsset) loads on demand, preloads and releases by name.
// Concrete kinds (audio, texture, font) implement the virtual operations; the base keeps the
// state of a background load, which the registry takes over on the application thread.
#include <future>
#include <optional>

#include "framework/core/base/types.hpp"
#include "framework/core/text/string_view.hpp"

namespace hvn {

enum class AssetType : int32 {
    Audio = 0,
    Texture = 1,
    Font = 2,
};

// "Audio", "Texture", "Font"; "Unknown" for any other value.
StringView AssetTypeName(AssetType type) noexcept;

// What the registry reads of an asset's parameters; concrete kinds derive and add their own.
struct AssetParameter {
    bool loadAsync = false;     // start a background load at registration
    bool loadImmediately = false; // load at registration (when loadAsync is not set)
};

class IAsset {
public:
    enum class State : uint32 {
        Uninitialized = 0,
        AsyncLoading = 1, // a background load is pending; its result is held
        Loaded = 2,
        Failed = 3,
    };

    virtual ~IAsset() = default;

    // Loads now; true on success.
    virtual bool load() = 0;
    // Starts a background load (through startAsyncLoad).
    virtual void loadAsync() = 0;
    // Frees what was loaded.
    virtual void release() = 0;
    virtual const AssetParameter& getParameter() const = 0;
    virtual bool isReady() const = 0;

    // Loaded or failed.
    bool isFinished() const noexcept { return m_state == State::Loaded || m_state == State::Failed; }
    bool isSucceeded() const noexcept { return m_state == State::Loaded; }
    State state() const noexcept { return m_state; }

    // A pending background load whose result is ready is taken over (Loaded or Failed).
    // Always returns false.
    bool update();
    // A pending background load is waited for and taken over; otherwise nothing happens.
    void wait();

protected:
    // For load(): the outcome of a load done now.
    void setState(State state) noexcept { m_state = state; }
    // For loadAsync(): holds the background load's result until update() or wait() takes it.
    void startAsyncLoad(std::future<bool>&& pending);

private:
    void takeResult();

    std::future<bool> m_pending;
    State m_state = State::Uninitialized;
};

} // namespace hvn
