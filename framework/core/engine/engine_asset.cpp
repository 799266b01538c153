/*
 * Keeps named assets in one hash map per asset type and drives their loading through the IAsset
 * objects that the maps own. A call first turns the type into a map and then the name into an
 * entry; an unknown type or name ends the call with null or false, or with nothing done. Every
 * path that releases or destroys an asset calls its wait() first, so a background load is not left
 * running on it. Separately, update hands the texture subsystem a small budget for its own
 * background loads.
 */
#include "framework/core/engine/engine_asset.hpp"

#include "framework/core/api/logger.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/interfaces/texture.hpp"
#include "framework/core/text/format_placeholders.hpp"

namespace hvn {

namespace {

// writeOnce ids: each operation's "unregistered" line is logged once per process.
enum OnceId : uint32 { GetAssetId = 0, PreloadId = 1, ReleaseId = 2, UnregisterId = 3, IsReadyId = 4 };

// The id belongs to the operation, not to the asset: after getAsset has reported one missing name,
// a second missing name is not logged. The text is formatted on each call, even when the line is
// then dropped.
void LogUnregistered(OnceId id, const char32_t* format, AssetType type, const String& name) {
    Logger.writeOnce(LogKind::Fail, id, FormatPlaceholders(format, AssetTypeName(type), name));
}

// Asks the logger first, so that no text is formatted while debug lines are switched off.
void LogDebug(const char32_t* format, AssetType type, const String& name) {
    if (Logger.writes(LogKind::Debug)) Logger.write(LogKind::Debug, FormatPlaceholders(format, AssetTypeName(type), name));
}

// The texture subsystem's hook for background texture loads (it has none to run yet).
void UpdateAsyncTextureLoad(int32 budget) {
    // Both checks are needed: the instance is still set while the engine is being torn down, but
    // the slot of a subsystem already destroyed reads null.
    if (HalvernEngine::instance) {
        if (IHalvernTexture* textures = HalvernEngine::instance->getTexture()) textures->updateAsyncTextureLoad(budget);
    }
}

} // namespace

CAsset::CAsset() {
    for (Map& map : m_maps) map.max_load_factor(0.9f);
}

CAsset::~CAsset() {
    Logger.write(LogKind::Trace, U"CAsset::~CAsset()");
    UpdateAsyncTextureLoad(-1);
    // Background loads must not outlive their assets; release is not called here.
    for (Map& map : m_maps) {
        // The maps are members and are destroyed after this body, so every wait has returned
        // before the first asset is deleted.
        for (auto& entry : map) entry.second->wait();
    }
}

void CAsset::init() {
    Logger.write(LogKind::Trace, U"CAsset::init()");
    Logger.write(LogKind::Info, U"ℹ️ Asset initialized");
}

void CAsset::update() { UpdateAsyncTextureLoad(4); }

// The cast to unsigned lets one comparison reject both ends of the range: a type of -1 becomes
// 4294967295, which is not below 3.
CAsset::Map* CAsset::mapOf(AssetType type, const char32_t* operation) {
    const auto index = static_cast<uint32>(type);
    if (index < m_maps.size()) return &m_maps[index];
    Logger.write(LogKind::Fail, FormatPlaceholders(U"❌ CAsset::{0}(): {1} asset type ({2})", operation,
                                                   AssetTypeName(type), static_cast<int32>(type)));
    return nullptr;
}

// Unlike the overload above it logs nothing, so isRegistered answers false for an unknown type
// without a fail line.
const CAsset::Map* CAsset::mapOf(AssetType type) const {
    const auto index = static_cast<uint32>(type);
    return index < m_maps.size() ? &m_maps[index] : nullptr;
}

// The asset is moved only once all checks have passed, so after a refusal the caller's pointer
// still owns it. True means registered, and also loaded if an immediate load was asked for. When
// that load fails the result is false, yet the asset stays registered and its name stays taken.
bool CAsset::registerAsset(AssetType type, const String& name, std::unique_ptr<IAsset>&& asset) {
    Map* map = mapOf(type, U"registerAsset");
    if (!map) return false;
    if (!asset) {
        Logger.write(LogKind::Fail, FormatPlaceholders(U"❌ {0}Asset: Asset \"{1}\" has no asset object",
                                                       AssetTypeName(type), name));
        return false;
    }
    if (map->contains(name)) {
        Logger.write(LogKind::Fail,
                     FormatPlaceholders(U"❌ {0}Asset: Asset Name \"{1}\" is already reserved. Use another name",
                                        AssetTypeName(type), name));
        return false;
    }
    // Refers to the asset itself, not to the map's slot, so it stays good even if the map later
    // moves its entries.
    IAsset& registered = *map->emplace(name, std::move(asset)).first->second;
    LogDebug(U"ℹ️ {0}Asset: Asset \"{1}\" registered", type, name);

    // The background load is tested first and wins when both flags are set; its outcome is not
    // known yet, so true only says that it was started.
    const AssetParameter& parameter = registered.getParameter();
    if (parameter.loadAsync) {
        registered.loadAsync();
        return true;
    }
    if (parameter.loadImmediately) return registered.load();
    return true;
}

// Returns a pointer that the map keeps owning; it dangles once the name is unregistered.
IAsset* CAsset::getAsset(AssetType type, const String& name) {
    Map* map = mapOf(type, U"getAsset");
    if (!map) return nullptr;
    const auto it = map->find(name);
    if (it == map->end()) {
        LogUnregistered(GetAssetId, U"❌ CAsset::getAsset(): Unregistered {0}Asset \"{1}\"", type, name);
        return nullptr;
    }
    IAsset* asset = it->second.get();
    // A finished asset is returned without another load. Otherwise it is updated and loaded here,
    // and the caller gets null when load reports failure.
    if (asset->isFinished()) return asset;
    asset->update();
    return asset->load() ? asset : nullptr;
}

bool CAsset::isRegistered(AssetType type, const String& name) const {
    const Map* map = mapOf(type);
    return map && map->contains(name);
}

bool CAsset::preload(AssetType type, const String& name) {
    Map* map = mapOf(type, U"preload");
    if (!map) return false;
    const auto it = map->find(name);
    if (it == map->end()) {
        LogUnregistered(PreloadId, U"❌ CAsset::preload(): Unregistered {0}Asset: \"{1}\"", type, name);
        return false;
    }
    IAsset& asset = *it->second;
    if (!asset.isFinished()) {
        // Lets a background load already under way end before load is called on this thread.
        asset.wait();
        asset.load();
        LogDebug(U"ℹ️ {0}Asset: \"{1}\" preloaded", type, name);
    }
    // Asked of the asset afterwards, so an asset that had finished earlier reports its old outcome
    // and is not loaded again.
    return asset.isSucceeded();
}

// Drops what the asset has loaded but keeps its entry, so the name stays reserved and can still be
// looked up.
void CAsset::release(AssetType type, const String& name) {
    Map* map = mapOf(type, U"release");
    if (!map) return;
    const auto it = map->find(name);
    if (it == map->end()) {
        LogUnregistered(ReleaseId, U"❌ CAsset::release(): Unregistered {0}Asset: \"{1}\"", type, name);
        return;
    }
    it->second->wait();
    it->second->release();
    LogDebug(U"ℹ️ {0}Asset: \"{1}\" released", type, name);
}

void CAsset::releaseAll(AssetType type) {
    Map* map = mapOf(type, U"releaseAll");
    if (!map) return;
    for (auto& entry : *map) {
        entry.second->wait();
        entry.second->release();
    }
}

void CAsset::unregister(AssetType type, const String& name) {
    Map* map = mapOf(type, U"unregister");
    if (!map) return;
    const auto it = map->find(name);
    if (it == map->end()) {
        LogUnregistered(UnregisterId, U"❌ CAsset::unregister(): Unregistered {0}Asset: \"{1}\"", type, name);
        return;
    }
    it->second->wait();
    it->second->release();
    // Destroys the asset itself, so it has to come after the wait and the release.
    map->erase(it);
    LogDebug(U"ℹ️ {0}Asset: \"{1}\" unregistered", type, name);
}

void CAsset::unregisterAll(AssetType type) {
    Map* map = mapOf(type, U"unregisterAll");
    if (!map) return;
    for (auto& entry : *map) {
        entry.second->wait();
        entry.second->release();
    }
    // Emptied after the loop, because erasing entries while iterating would invalidate the
    // iterator.
    map->clear();
}

// Only asks the asset for its state and starts no load; false can also mean that the name is not
// registered.
bool CAsset::isReady(AssetType type, const String& name) {
    Map* map = mapOf(type, U"isReady");
    if (!map) return false;
    const auto it = map->find(name);
    if (it == map->end()) {
        LogUnregistered(IsReadyId, U"❌ CAsset::isReady(): Unregistered {0}Asset: \"{1}\"", type, name);
        return false;
    }
    return it->second->isReady();
}

} // namespace hvn
