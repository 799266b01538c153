#pragma once
// Named asset registry: engine holder slot 0. Used from the application thread only.
#include <memory>

#include "framework/core/engine/asset.hpp"
#include "framework/core/text/string.hpp"

namespace hvn {

class IHalvernAsset {
public:
    virtual ~IHalvernAsset() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
    // Per-frame update.
    virtual void update() = 0;

    // False (asset left with the caller) when the name is taken.
    virtual bool registerAsset(AssetType type, const String& name, std::unique_ptr<IAsset>&& asset) = 0;
    // The asset, loading it now when it has not finished loading; null when unregistered or the
    // load failed. A finished asset, failed or not, is returned as it is.
    virtual IAsset* getAsset(AssetType type, const String& name) = 0;
    virtual bool isRegistered(AssetType type, const String& name) const = 0;
    virtual bool preload(AssetType type, const String& name) = 0;
    virtual void release(AssetType type, const String& name) = 0;
    virtual void releaseAll(AssetType type) = 0;
    virtual void unregister(AssetType type, const String& name) = 0;
    virtual void unregisterAll(AssetType type) = 0;
    virtual bool isReady(AssetType type, const String& name) = 0;
};

} // namespace hvn
