/*
 * Lists the graphics adapters, rates them by Direct3D feature level and makes the one device on
 * the window. The D3D11Device constructor runs the whole path: enumeration, GetAdapters() for the
 * hardware list, GetWARPFeatureLevel() for the software level, then createDevice(). Levels are
 * derived from GL versions through FeatureLevelFromGL(). The adapter choice is only logged; the
 * driver type and feature level kept are read from the device that was in fact made.
 */
#include "framework/graphics/d3d11_device.hpp"

#include <algorithm>
#include <cstdio>

#include "framework/core/api/logger.hpp"
#include "framework/core/base/error.hpp"
#include "framework/core/text/format_placeholders.hpp"
#include "framework/core/text/formatter.hpp"
#include "framework/core/text/unicode.hpp"

namespace hvn {

StringView FeatureLevelName(D3DFeatureLevel level) {
    switch (level) {
    case D3DFeatureLevel::Level_9_1: return U"D3D_FEATURE_LEVEL_9_1";
    case D3DFeatureLevel::Level_9_2: return U"D3D_FEATURE_LEVEL_9_2";
    case D3DFeatureLevel::Level_9_3: return U"D3D_FEATURE_LEVEL_9_3";
    case D3DFeatureLevel::Level_10_0: return U"D3D_FEATURE_LEVEL_10_0";
    case D3DFeatureLevel::Level_10_1: return U"D3D_FEATURE_LEVEL_10_1";
    case D3DFeatureLevel::Level_11_0: return U"D3D_FEATURE_LEVEL_11_0";
    case D3DFeatureLevel::Level_11_1: return U"D3D_FEATURE_LEVEL_11_1";
    case D3DFeatureLevel::Level_12_0: return U"D3D_FEATURE_LEVEL_12_0";
    case D3DFeatureLevel::Level_12_1: return U"D3D_FEATURE_LEVEL_12_1";
    }
    return U"Unknown";
}

// Looks for each table name anywhere in the GL vendor string, and the first entry that matches
// wins. The search must stay case-sensitive: ignoring case, "ATI" would match inside "Intel
// Corporation" before the Intel entry is reached.
D3D11Vendor VendorFromName(std::string_view glVendor) {
    struct Entry {
        std::string_view name;
        D3D11Vendor vendor;
    };
    static constexpr Entry kVendors[] = {
        {"NVIDIA", D3D11Vendor::NVIDIA}, {"AMD", D3D11Vendor::AMD}, {"ATI", D3D11Vendor::AMD}, {"Intel", D3D11Vendor::Intel},
    };
    for (const Entry& e : kVendors) {
        if (glVendor.find(e.name) != std::string_view::npos) return e.vendor;
    }
    return D3D11Vendor::Unknown;
}

// Joins the version into one number to compare: 4.6 gives 46 and Level_11_0, 4.1 gives 41 and
// Level_10_1, 3.3 gives 33 and Level_10_0. This needs a minor below 10. The result is never below
// Level_10_0.
D3DFeatureLevel FeatureLevelFromGL(int major, int minor) {
    const int version = major * 10 + minor;
    if (version >= 43) return D3DFeatureLevel::Level_11_0;
    if (version >= 40) return D3DFeatureLevel::Level_10_1;
    return D3DFeatureLevel::Level_10_0;
}

D3D11Vendor VendorFromId(uint32 vendorId) {
    switch (vendorId) {
    case 0x10DE: return D3D11Vendor::NVIDIA;
    case 0x1002: return D3D11Vendor::AMD;
    case 0x8086: return D3D11Vendor::Intel;
    case 0x1414: return D3D11Vendor::Microsoft;
    default: return D3D11Vendor::Unknown;
    }
}

namespace {

D3DFeatureLevel LevelOf(const sys::d3d11::AdapterInfo& device) { return FeatureLevelFromGL(device.glMajor, device.glMinor); }

// The throw-away device of the probe was made or not during the enumeration; this judges it.
bool CheckHardwareDevice(const sys::d3d11::AdapterInfo& device, D3D11Adapter& adapter, D3DFeatureLevel minimumFeatureLevel) {
    Logger.write(LogKind::Trace, U"CheckHardwareDevice()");
    if (!device.probed) {
        Logger.write(LogKind::Fail, U"❌ - D3D11CreateDevice() failed");
        return false;
    }
    adapter.maxLevel = LevelOf(device);
    // The enumerators grow with the level, so comparing them compares levels: Level_10_0 (0xA000)
    // is below Level_10_1 (0xA100).
    if (adapter.maxLevel < minimumFeatureLevel) {
        Logger.write(LogKind::Fail, FormatPlaceholders(U"❌ - adapter.maxLevel ({}) does not meet minimumFeatureLevel requirments ({})",
                                                       FeatureLevelName(adapter.maxLevel), FeatureLevelName(minimumFeatureLevel)));
        return false;
    }
    adapter.selectedLevel = adapter.maxLevel;
    Logger.write(LogKind::Info, FormatPlaceholders(U"ℹ️ - [D3D_DRIVER_TYPE_HARDWARE] selected: {} (max: {})",
                                                   FeatureLevelName(adapter.selectedLevel), FeatureLevelName(adapter.maxLevel)));
    return true;
}

} // namespace

Array<D3D11Adapter> GetAdapters(const std::vector<sys::d3d11::AdapterInfo>& devices) {
    Logger.write(LogKind::Trace, U"GetAdapters()");
    Array<D3D11Adapter> adapters;
    for (const sys::d3d11::AdapterInfo& device : devices) {
        // Software devices are left to GetWARPFeatureLevel(). When nothing else is present the
        // list stays empty and EffectiveTarget() turns to WARP.
        if (device.software) {
            Logger.write(LogKind::Debug,
                         FormatPlaceholders(U"ℹ️ IDXGIAdapter [{}] is Microsoft Basics Display Driver (skipped)", device.index));
            continue;
        }
        D3D11Adapter adapter;
        // The enumeration's number, not the position in the returned list. If the device with
        // index 0 is software and the one with index 1 passes, the list holds one adapter, at
        // position 0 with index 1. SelectAdapterIndex() returns positions.
        adapter.index = device.index;
        adapter.d3d11_1 = true;
        adapter.description = Unicode::FromUTF8(device.description);
        adapter.dedicatedVideoMemory = device.dedicatedVideoMemory;
        // An id of 0 is taken as not known, so the GL vendor string decides instead.
        adapter.vendor = device.vendorId != 0 ? VendorFromId(device.vendorId) : VendorFromName(device.glVendor);
        // GL tells no system or shared memory.
        const String memory = FormatPlaceholders(U"{} (Dedicated GPU memory: {}, System: {}, Shared: {})", adapter.description,
                                                 FormatDataSize(static_cast<int64>(adapter.dedicatedVideoMemory)),
                                                 FormatDataSize(0), FormatDataSize(0));
        Logger.write(LogKind::Info, FormatPlaceholders(U"ℹ️ IDXGIAdapter [{}]: {} (supports Direct3D 11.{} runtime)", adapter.index,
                                                       memory, adapter.d3d11_1 ? 1 : 0));
        if (CheckHardwareDevice(device, adapter, D3DFeatureLevel::Level_10_0)) {
            adapters.push_back(std::move(adapter));
        } else {
            Logger.write(LogKind::Fail, U"❌ - getHardwareDevice() failed");
        }
    }
    return adapters;
}

D3DFeatureLevel GetWARPFeatureLevel(const std::vector<sys::d3d11::AdapterInfo>& devices) {
    Logger.write(LogKind::Trace, U"GetWARPFeatureLevel()");
    D3DFeatureLevel level = D3DFeatureLevel::Level_10_1;
    for (const sys::d3d11::AdapterInfo& device : devices) {
        // The WARP probe asks for 10_1 at least: a device below it fails the probe.
        if (device.software && device.probed) {
            // A 4.5 device gives 45 and so Level_11_0; a 3.3 device gives Level_10_0, and the
            // starting Level_10_1 stays.
            if (LevelOf(device) >= D3DFeatureLevel::Level_10_1) level = LevelOf(device);
            // Only the first probed software device counts, even when its level was not taken.
            break;
        }
    }
    Logger.write(LogKind::Info, FormatPlaceholders(U"ℹ️ [D3D_DRIVER_TYPE_WARP] supports {}", FeatureLevelName(level)));
    return level;
}

// An empty list overrides the request. This lets createDevice() index m_adapters without a check
// of its own: a hardware target gets through only when there is at least one adapter.
D3D11TargetDevice EffectiveTarget(const Array<D3D11Adapter>& adapters, D3D11TargetDevice target) {
    return adapters.empty() ? D3D11TargetDevice::WARP : target;
}

size_t SelectAdapterIndex(const Array<D3D11Adapter>& adapters, D3D11TargetDevice target,
                          const Optional<size_t>& targetAdapterIndex) {
    // Without this return, size() - 1 below would wrap to the largest size_t and the clamp would
    // let any index through.
    if (adapters.empty()) return 0;
    // A given index goes before the target: index 5 with two adapters gives 1, even for
    // HardwareIntel.
    if (targetAdapterIndex) return std::min(*targetAdapterIndex, adapters.size() - 1);
    if (target == D3D11TargetDevice::HardwareIntel) {
        for (size_t i = 0; i < adapters.size(); ++i) {
            if (adapters[i].vendor == D3D11Vendor::Intel) return i;
        }
        return 0;
    }
    size_t best = 0;
    for (size_t i = 1; i < adapters.size(); ++i) {
        // The strict comparison keeps the earlier adapter on a tie: memories of 4, 8 and 8 GB give
        // position 1.
        if (adapters[i].dedicatedVideoMemory > adapters[best].dedicatedVideoMemory) best = i;
    }
    return best;
}

// The adapter list must be filled before createDevice(), which reads it to settle the target. An
// EngineError thrown there leaves the constructor, so no D3D11Device without a device comes to
// exist.
D3D11Device::D3D11Device(SDL_Window* window) {
    Logger.write(LogKind::Trace, U"D3D11Device::D3D11Device()");
    const std::vector<sys::d3d11::AdapterInfo> devices = sys::d3d11::EnumerateAdapters();
    m_adapters = GetAdapters(devices);
    Logger.write(LogKind::Info, FormatPlaceholders(U"ℹ️ {} adapters available", m_adapters.size()));
    m_warpLevel = GetWARPFeatureLevel(devices);
    // No reference rasteriser is listed here: its probe fails and leaves 10_1.
    Logger.write(LogKind::Trace, U"GetREFFeatureLevel()");
    Logger.write(LogKind::Info, FormatPlaceholders(U"ℹ️ [D3D_DRIVER_TYPE_REFERENCE] supports {}", FeatureLevelName(m_referenceLevel)));
    createDevice(window, D3D11TargetDevice::HardwareLargestMemory, none);
}

void D3D11Device::createDevice(SDL_Window* window, D3D11TargetDevice targetDevice, const Optional<size_t>& targetAdapterIndex) {
    const String index = targetAdapterIndex ? FormatPlaceholders(U"Optional {}", *targetAdapterIndex) : String(U"none");
    Logger.write(LogKind::Trace, FormatPlaceholders(U"D3D11Device::createDevice(targetDevice = {}, targetAdapterIndex = {}, deviceFlags = {})",
                                                    static_cast<uint32>(targetDevice), index, 0));
    const D3D11TargetDevice target = EffectiveTarget(m_adapters, targetDevice);
    if (target == D3D11TargetDevice::HardwareLargestMemory || target == D3D11TargetDevice::HardwareIntel) {
        const size_t selected = SelectAdapterIndex(m_adapters, target, targetAdapterIndex);
        Logger.write(LogKind::Info, FormatPlaceholders(U"ℹ️ selectedAdapterIndex: {} ({})", selected, m_adapters[selected].description));
    }
    // The context lands on the display's default device, whichever was chosen; what it runs on
    // decides the driver type reported.
    std::string reason;
    if (sys::d3d11::Failed(sys::d3d11::Device::Create(window, m_device, &reason)))
        throw EngineError(U"D3D11Device::createDevice() failed: " + Unicode::FromUTF8(reason));
    const sys::d3d11::AdapterDesc& desc = m_device->GetAdapterDesc();
    // These values stand when the version string does not begin with a number; 3.3 then gives
    // Level_10_0.
    int major = 3, minor = 3;
    std::sscanf(desc.version.c_str(), "%d.%d", &major, &minor);
    m_featureLevel = FeatureLevelFromGL(major, minor);
    m_driverType = desc.software ? D3DDriverType::WARP : D3DDriverType::Hardware;
    Logger.write(LogKind::Info, FormatPlaceholders(desc.software ? U"✅ D3D11 device created. Driver type: WARP ({0})"
                                                                 : U"✅ D3D11 device created. Driver type: Hardware ({0})",
                                                   FeatureLevelName(m_featureLevel)));
}

// getDevice() and getContext() hand out plain pointers into m_device, so whoever keeps them, as
// D3D11RenderTarget does, must be done with them before this runs.
D3D11Device::~D3D11Device() = default;

} // namespace hvn
