#pragma once
// The adapter list of this platform: the graphics devices EGL enumerates
// (EGL_EXT_device_enumeration), in its order, each probed with a throw-away GL 3.3 core context
// as DXGI's callers probe theirs with a throw-away device. A software rasteriser (llvmpipe,
// EGL_MESA_device_software) is flagged as DXGI flags its software adapter.
#include <cstdint>
#include <string>
#include <vector>

namespace hvn::sys::d3d11 {

struct AdapterInfo {
    uint32_t index = 0;                  // the enumeration index
    std::string description;             // GL_RENDERER of the probe; else the DRM device file
    std::string glVendor;                // GL_VENDOR of the probe
    uint32_t vendorId = 0;               // the PCI vendor id of a DRM device (sysfs); 0 when unknown
    uint64_t dedicatedVideoMemory = 0;   // bytes (GL_NVX_gpu_memory_info); 0 when not told
    bool software = false;
    bool probed = false;                 // a 3.3 core context was made on the device
    int glMajor = 0;
    int glMinor = 0;
};

// Empty when EGL has no device enumeration. Makes no context current when it returns.
std::vector<AdapterInfo> EnumerateAdapters();

// llvmpipe, softpipe and the other software rasterisers, by their GL_RENDERER text.
bool IsSoftwareRenderer(const std::string& renderer);

} // namespace hvn::sys::d3d11
