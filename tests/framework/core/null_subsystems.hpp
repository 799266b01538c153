#pragma once
// Stand-in subsystems that do nothing, for engine tests that record or journal a few calls:
// derive and override what the test looks at.
#include "framework/core/interfaces/asset.hpp"
#include "framework/core/interfaces/effect.hpp"
#include "framework/core/interfaces/license_manager.hpp"
#include "framework/core/interfaces/network.hpp"

namespace hvn::test {

class NullAsset : public IHalvernAsset {
public:
    void init() override {}
    void update() override {}
    bool registerAsset(AssetType, const String&, std::unique_ptr<IAsset>&&) override { return false; }
    IAsset* getAsset(AssetType, const String&) override { return nullptr; }
    bool isRegistered(AssetType, const String&) const override { return false; }
    bool preload(AssetType, const String&) override { return false; }
    void release(AssetType, const String&) override {}
    void releaseAll(AssetType) override {}
    void unregister(AssetType, const String&) override {}
    void unregisterAll(AssetType) override {}
    bool isReady(AssetType, const String&) override { return false; }
};

class NullEffect : public IHalvernEffect {
public:
    void init() override {}
    void update() override {}
    uint32 create() override { return 0; }
    void release(uint32) override {}
    void add(uint32, std::unique_ptr<IEffect>&&) override {}
    size_t num_effects(uint32) override { return 0; }
    void pause(uint32) override {}
    bool isPaused(uint32) override { return false; }
    void resume(uint32) override {}
    void setSpeed(uint32, double) override {}
    double getSpeed(uint32) override { return 1.0; }
    void updateEffects(uint32) override {}
    void clear(uint32) override {}
};

class NullLicenseManager : public IHalvernLicenseManager {
public:
    void update() override {}
    void setApplicationLicense(const String&, const LicenseInfo&) override {}
    void addLicense(const LicenseInfo&) override {}
    const Array<LicenseInfo>& enumLicenses() const override { return m_none; }
    const String& getApplicationName() const override { return m_name; }
    void disableDefaultTrigger() override {}

private:
    Array<LicenseInfo> m_none;
    String m_name;
};

class NullNetwork : public IHalvernNetwork {
public:
    void init() override {}
    Optional<IPv4Address> getLocalIPv4() override { return none; }
    Array<IPv4Address> getLocalIPv4List() override { return {}; }
};

} // namespace hvn::test
