#include "framework/graphics/d3d11_device.hpp"

#include <cstdio>

#include "framework/core/error.hpp"
#include "framework/core/format_placeholders.hpp"
#include "framework/core/formatter.hpp"
#include "framework/core/logger.hpp"
#include "framework/core/unicode.hpp"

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

D3DFeatureLevel FeatureLevelFromGL(int major, int minor) {
    const int version = major * 10 + minor;
    if (version >= 43) return D3DFeatureLevel::Level_11_0;
    if (version >= 40) return D3DFeatureLevel::Level_10_1;
    return D3DFeatureLevel::Level_10_0;
}

D3D11Device::D3D11Device(SDL_Window* window) {
    Logger.write(LogKind::Trace, U"D3D11Device::D3D11Device()");
    std::string reason;
    if (sys::d3d11::Failed(sys::d3d11::Device::Create(window, m_device, &reason)))
        throw EngineError(U"D3D11Device::createDevice() failed: " + Unicode::FromUTF8(reason));

    const sys::d3d11::AdapterDesc& desc = m_device->GetAdapterDesc();
    int major = 3, minor = 3;
    std::sscanf(desc.version.c_str(), "%d.%d", &major, &minor);
    const D3DFeatureLevel level = FeatureLevelFromGL(major, minor);

    Logger.write(LogKind::Trace, U"GetAdapters()");
    const String description = Unicode::FromUTF8(desc.renderer);
    if (desc.software) {
        Logger.write(LogKind::Debug, U"ℹ️ IDXGIAdapter [0] is Microsoft Basics Display Driver (skipped)");
    } else {
        // GL does not tell the memory sizes.
        Logger.write(LogKind::Info, FormatPlaceholders(U"ℹ️ IDXGIAdapter [{}]: {} (supports Direct3D 11.{} runtime)", 0,
                                                       FormatPlaceholders(U"{} (Dedicated GPU memory: {}, System: {}, Shared: {})",
                                                                          description, FormatDataSize(0), FormatDataSize(0),
                                                                          FormatDataSize(0)),
                                                       1));
        D3D11Adapter adapter;
        adapter.index = 0;
        adapter.d3d11_1 = true;
        adapter.description = description;
        adapter.vendor = VendorFromName(desc.vendor);
        adapter.maxLevel = adapter.selectedLevel = level;
        Logger.write(LogKind::Info, FormatPlaceholders(U"ℹ️ - [D3D_DRIVER_TYPE_HARDWARE] selected: {} (max: {})",
                                                       FeatureLevelName(level), FeatureLevelName(level)));
        m_adapters.push_back(std::move(adapter));
    }
    Logger.write(LogKind::Info, FormatPlaceholders(U"ℹ️ {} adapters available", m_adapters.size()));

    m_featureLevel = level;
    if (m_adapters.empty()) {
        m_driverType = D3DDriverType::WARP;
        Logger.write(LogKind::Info, FormatPlaceholders(U"✅ D3D11 device created. Driver type: WARP ({0})", FeatureLevelName(level)));
    } else {
        m_driverType = D3DDriverType::Hardware;
        Logger.write(LogKind::Info, FormatPlaceholders(U"ℹ️ selectedAdapterIndex: {} ({})", 0, description));
        Logger.write(LogKind::Info, FormatPlaceholders(U"✅ D3D11 device created. Driver type: Hardware ({0})", FeatureLevelName(level)));
    }
}

D3D11Device::~D3D11Device() = default;

} // namespace hvn
