#pragma once
// hvn::CAsset: the named asset registry. Audio, texture and font assets are registered under
// names (one map per type) and loaded on demand, preloaded, released and unregistered by name.
// No lock: the maps are used from the application thread only.
#include <array>
#include <tsl/hopscotch_map.h>

#include "framework/core/interfaces/asset.hpp"

namespace hvn {

class CAsset final : public IHalvernAsset {
public:
    CAsset();
    ~CAsset() override;

    void init() override;
    void update() override;

    bool registerAsset(AssetType type, const String& name, std::unique_ptr<IAsset>&& asset) override;
    IAsset* getAsset(AssetType type, const String& name) override;
    bool isRegistered(AssetType type, const String& name) const override;
    bool preload(AssetType type, const String& name) override;
    void release(AssetType type, const String& name) override;
    void releaseAll(AssetType type) override;
    void unregister(AssetType type, const String& name) override;
    void unregisterAll(AssetType type) override;
    bool isReady(AssetType type, const String& name) override;

private:
    using Map = tsl::hopscotch_map<String, std::unique_ptr<IAsset>>;

    // The type's map; null (after a fail line naming the operation) for a type outside 0-2.
    Map* mapOf(AssetType type, const char32_t* operation);
    const Map* mapOf(AssetType type) const;

    std::array<Map, 3> m_maps;
};

} // namespace hvn
