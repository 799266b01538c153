#pragma once
// The one graphics device of the program, with its adapter choice. The adapters are the devices
// EGL enumerates (sys/d3d11/adapters.hpp); a software rasteriser (llvmpipe) is the software
// adapter, left out of the list and probed as WARP. The device itself is the GL context on the
// window, which runs on the display's default device: the chosen adapter when that is the
// default, else the fall-back to the default hardware adapter, or WARP when it is a software one.
#include <memory>

#include "framework/core/base/array.hpp"
#include "framework/core/text/string.hpp"
#include "framework/core/base/types.hpp"
#include "framework/core/base/optional.hpp"
#include "sys/d3d11/adapters.hpp"
#include "sys/d3d11/context.hpp"
#include "sys/d3d11/device.hpp"

struct SDL_Window;

namespace hvn {

enum class D3D11Vendor : uint32 { NVIDIA = 0, AMD = 1, Intel = 2, Microsoft = 3, Unknown = 4 };

// Direct3D feature levels (their numeric values).
enum class D3DFeatureLevel : uint32 {
    Level_9_1 = 0x9100, Level_9_2 = 0x9200, Level_9_3 = 0x9300, Level_10_0 = 0xA000, Level_10_1 = 0xA100,
    Level_11_0 = 0xB000, Level_11_1 = 0xB100, Level_12_0 = 0xC000, Level_12_1 = 0xC100,
};
// "D3D_FEATURE_LEVEL_11_0" and so on; "Unknown" for any other value.
StringView FeatureLevelName(D3DFeatureLevel level);

// Driver type of the created device: 1 hardware, 5 WARP (software), 2 reference; 0 before.
enum class D3DDriverType : uint32 { Unknown = 0, Hardware = 1, Reference = 2, WARP = 5 };

// Which device createDevice aims at.
enum class D3D11TargetDevice : uint32 { HardwareLargestMemory = 0, HardwareIntel = 1, WARP = 2, Reference = 3 };

struct D3D11Adapter {
    uint32 index = 0;
    bool d3d11_1 = false;
    String description;
    uint64 dedicatedVideoMemory = 0;
    D3D11Vendor vendor = D3D11Vendor::Unknown;
    D3DFeatureLevel maxLevel = D3DFeatureLevel::Level_9_1;
    D3DFeatureLevel selectedLevel = D3DFeatureLevel::Level_9_1;
};

D3D11Vendor VendorFromName(std::string_view glVendor);
// 0x10DE NVIDIA, 0x1002 AMD, 0x8086 Intel, 0x1414 Microsoft, else Unknown.
D3D11Vendor VendorFromId(uint32 vendorId);
// The level a GL context of that version answers to: 4.3 and later 11_0, 4.0 to 4.2 10_1, else 10_0.
D3DFeatureLevel FeatureLevelFromGL(int major, int minor);

// The hardware adapters of the enumeration that pass the probe (level 10_0 at least), logged as
// they are looked at; software ones are skipped.
Array<D3D11Adapter> GetAdapters(const std::vector<sys::d3d11::AdapterInfo>& devices);
// The level the first probed software device gives WARP; 10_1 without one. Logged.
D3DFeatureLevel GetWARPFeatureLevel(const std::vector<sys::d3d11::AdapterInfo>& devices);
// WARP when there is no adapter; the target otherwise (values above 3 are no target).
D3D11TargetDevice EffectiveTarget(const Array<D3D11Adapter>& adapters, D3D11TargetDevice target);
// The adapter a hardware target takes: the given index clamped to the list; else for
// HardwareIntel the first Intel adapter (0 without one); else the largest dedicated memory, the
// first on a tie. The list must not be empty.
size_t SelectAdapterIndex(const Array<D3D11Adapter>& adapters, D3D11TargetDevice target,
                          const Optional<size_t>& targetAdapterIndex);

class D3D11Device {
public:
    // Makes the device on the window's GL context; throws EngineError
    // "D3D11Device::createDevice() failed" (with the driver's reason) when it cannot.
    explicit D3D11Device(SDL_Window* window);
    ~D3D11Device();
    D3D11Device(const D3D11Device&) = delete;
    D3D11Device& operator=(const D3D11Device&) = delete;

    sys::d3d11::Device* getDevice() const { return m_device.get(); }
    sys::d3d11::DeviceContext* getContext() const { return &m_device->GetImmediateContext(); }
    const Array<D3D11Adapter>& getAdapters() const { return m_adapters; }
    D3DDriverType getDriverType() const { return m_driverType; }
    D3DFeatureLevel getFeatureLevel() const { return m_featureLevel; }
    D3DFeatureLevel getWARPFeatureLevel() const { return m_warpLevel; }
    // No flip-model factory here: always false.
    bool hasFactory5() const { return false; }

private:
    void createDevice(SDL_Window* window, D3D11TargetDevice targetDevice, const Optional<size_t>& targetAdapterIndex);

    Array<D3D11Adapter> m_adapters;
    D3DFeatureLevel m_warpLevel = D3DFeatureLevel::Level_10_1;
    D3DFeatureLevel m_referenceLevel = D3DFeatureLevel::Level_10_1;
    D3DDriverType m_driverType = D3DDriverType::Unknown;
    D3DFeatureLevel m_featureLevel = D3DFeatureLevel::Level_10_0;
    std::unique_ptr<sys::d3d11::Device> m_device;
};

} // namespace hvn
