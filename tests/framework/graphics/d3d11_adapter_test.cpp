// The adapter list and the choice among it: fake device lists for the rule and its log lines, and
// the devices EGL really lists on this machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/graphics/d3d11_device.hpp"
#include "sys/d3d11/adapters.hpp"
#include "sys/win/gl_driver.hpp"
#include "sys/win/sdl_window.hpp"
#include "tests/framework/core/log_capture.hpp"
#include "tests/sys/d3d11/d3d11_fixture.hpp"

namespace hvn {
namespace d3d11_adapter_test {

using sys::d3d11::AdapterInfo;

// The cast comes first so that multiples are 64-bit: 8 * GiB does not fit in 32 bits.
constexpr uint64 GiB = uint64(1) << 30;

// A device the selection accepts as hardware: probed, with a GL 4.6 context, and software left at
// its default. Tests start from this and change single fields to reach the other outcomes.
AdapterInfo Hardware(uint32 index, const char* name, uint32 vendorId, uint64 memory) {
    AdapterInfo info;
    info.index = index;
    info.description = name;
    info.vendorId = vendorId;
    info.dedicatedVideoMemory = memory;
    info.probed = true;
    info.glMajor = 4;
    info.glMinor = 6;
    return info;
}

// Built on Hardware(), so it counts as probed too. Only the software flag and the GL minor version
// differ, and GL 4.5 is still enough for level 11_0, as the log test below shows.
AdapterInfo Software(uint32 index) {
    AdapterInfo info = Hardware(index, "llvmpipe (LLVM 15.0.6, 256 bits)", 0, 0);
    info.software = true;
    info.glMinor = 5;
    return info;
}

TEST(D3D11AdapterSelection, TheRuleOverFakeDeviceLists) {
    using T = D3D11TargetDevice;
    // kept is the length of the list GetAdapters() returns, and selected is a position in that
    // list, not a device index. With index at none, the target alone decides. When kept is 0,
    // selected is not looked at.
    struct Case {
        const char* name;
        std::vector<AdapterInfo> devices;
        T target;
        Optional<size_t> index;
        size_t kept;
        T effective;
        size_t selected;
    };
    // Software devices are dropped before anything is chosen. In "no memory told" the list is
    // devices 0, 1 and 2, the kept ones are 1 and 2, and selected 0 therefore means device 1. A
    // missing Intel adapter falls back to the first one, even where the second has more memory (1
    // against 8 GiB).
    const Case cases[] = {
        {"only the software rasteriser", {Software(0)}, T::HardwareLargestMemory, none, 0, T::WARP, 0},
        {"2 and 8 GiB: the larger", {Hardware(0, "a", 0x1002, 2 * GiB), Hardware(1, "b", 0x10DE, 8 * GiB)}, T::HardwareLargestMemory, none, 2, T::HardwareLargestMemory, 1},
        {"equal memory: the first", {Hardware(0, "a", 0x1002, 4 * GiB), Hardware(1, "b", 0x10DE, 4 * GiB)}, T::HardwareLargestMemory, none, 2, T::HardwareLargestMemory, 0},
        {"no memory told: the first", {Software(0), Hardware(1, "a", 0, 0), Hardware(2, "b", 0, 0)}, T::HardwareLargestMemory, none, 2, T::HardwareLargestMemory, 0},
        {"Intel asked for", {Hardware(0, "a", 0x10DE, 8 * GiB), Hardware(1, "b", 0x8086, 0)}, T::HardwareIntel, none, 2, T::HardwareIntel, 1},
        {"Intel asked for, none there", {Hardware(0, "a", 0x10DE, 1 * GiB), Hardware(1, "b", 0x1002, 8 * GiB)}, T::HardwareIntel, none, 2, T::HardwareIntel, 0},
        {"an index beyond the list is clamped", {Hardware(0, "a", 0, 8 * GiB), Hardware(1, "b", 0, 0)}, T::HardwareLargestMemory, size_t(5), 2, T::HardwareLargestMemory, 1},
        {"an index wins over memory", {Hardware(0, "a", 0, 1 * GiB), Hardware(1, "b", 0, 8 * GiB)}, T::HardwareLargestMemory, size_t(0), 2, T::HardwareLargestMemory, 0},
        {"WARP asked for with adapters", {Hardware(0, "a", 0, 0)}, T::WARP, none, 1, T::WARP, 0},
    };
    test::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Array<D3D11Adapter> adapters = GetAdapters(c.devices);
        // The later checks index into this list, so a wrong length ends the whole test here, with
        // the remaining cases not run.
        ASSERT_EQ(adapters.size(), c.kept);
        EXPECT_EQ(EffectiveTarget(adapters, c.target), c.effective);
        // An empty list has no position to select. The software-only case ends with its effective
        // target, WARP.
        if (!adapters.empty()) {
            EXPECT_EQ(SelectAdapterIndex(adapters, c.target, c.index), c.selected);
        }
    }
}

// One device for each way through GetAdapters(): skipped as software, kept, and dropped after a
// failed probe. The log is compared as a whole at the end, so the order and number of calls in
// this test are part of what it expects.
TEST(D3D11AdapterSelection, AdaptersAreLoggedProbedAndDropped) {
    test::LogCapture log;
    AdapterInfo failed = Hardware(2, "broken", 0, 0);
    failed.probed = false;
    AdapterInfo byName = Hardware(1, "GeForce", 0, 3 * GiB);
    // The vendor id stays 0, so the vendor can only be found from the GL vendor string.
    byName.glVendor = "NVIDIA Corporation";
    const Array<D3D11Adapter> adapters = GetAdapters({Software(0), byName, failed});
    ASSERT_EQ(adapters.size(), 1u);
    // The adapter keeps its index from the device list, 1, although it stands at position 0 of the
    // kept list.
    EXPECT_EQ(adapters[0].index, 1u);
    EXPECT_EQ(adapters[0].vendor, D3D11Vendor::NVIDIA);
    EXPECT_EQ(adapters[0].maxLevel, D3DFeatureLevel::Level_11_0);
    EXPECT_EQ(adapters[0].selectedLevel, D3DFeatureLevel::Level_11_0);
    EXPECT_EQ(GetWARPFeatureLevel({Software(0)}), D3DFeatureLevel::Level_11_0);
    EXPECT_EQ(GetWARPFeatureLevel({byName}), D3DFeatureLevel::Level_10_1); // no software device: unprobed
    // GL 3.3 is too low for 11_0, and the reported level does not go below 10_1. The answer is the
    // same as with no software device at all.
    AdapterInfo old = Software(0);
    old.glMajor = 3;
    old.glMinor = 3;
    EXPECT_EQ(GetWARPFeatureLevel({old}), D3DFeatureLevel::Level_10_1);    // 10_0 fails the probe
    EXPECT_EQ(log.take(), (std::vector<std::string>{
        "[trace] GetAdapters()",
        "[debug] ℹ️ IDXGIAdapter [0] is Microsoft Basics Display Driver (skipped)",
        "[info] ℹ️ IDXGIAdapter [1]: GeForce (Dedicated GPU memory: 3GiB, System: 0B, Shared: 0B) (supports Direct3D 11.1 runtime)",
        "[trace] CheckHardwareDevice()",
        "[info] ℹ️ - [D3D_DRIVER_TYPE_HARDWARE] selected: D3D_FEATURE_LEVEL_11_0 (max: D3D_FEATURE_LEVEL_11_0)",
        "[info] ℹ️ IDXGIAdapter [2]: broken (Dedicated GPU memory: 0B, System: 0B, Shared: 0B) (supports Direct3D 11.1 runtime)",
        "[trace] CheckHardwareDevice()",
        "[fail] ❌ - D3D11CreateDevice() failed",
        "[fail] ❌ - getHardwareDevice() failed",
        "[trace] GetWARPFeatureLevel()",
        "[info] ℹ️ [D3D_DRIVER_TYPE_WARP] supports D3D_FEATURE_LEVEL_11_0",
        "[trace] GetWARPFeatureLevel()",
        "[info] ℹ️ [D3D_DRIVER_TYPE_WARP] supports D3D_FEATURE_LEVEL_10_1",
        "[trace] GetWARPFeatureLevel()",
        "[info] ℹ️ [D3D_DRIVER_TYPE_WARP] supports D3D_FEATURE_LEVEL_10_1",
    }));
}

// Linux lists one directory entry per thread of the calling process here, including threads that a
// driver library started.
size_t ThreadCount() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

// A probe's display left initialised keeps its driver screen, and a software driver's screen its
// rasteriser threads: a second set beside the window's context.
TEST(D3D11AdapterSelection, TheProbesLeaveNoDriverThreadsBehind) {
    // The count is taken before the first enumeration and compared after two, so threads left by
    // either round would show.
    const size_t before = ThreadCount();
    for (int round = 0; round < 2; ++round) sys::d3d11::EnumerateAdapters();
    EXPECT_EQ(ThreadCount(), before);
}

// The probe's eglTerminate would unload the driver its eglInitialize loaded; it stays.
TEST(D3D11AdapterSelection, TheProbesLeaveTheDriverLoaded) {
    // Without a probed device, no probe would have loaded a driver and the check below would say
    // nothing about keeping it.
    const std::vector<AdapterInfo> devices = sys::d3d11::EnumerateAdapters();
    ASSERT_TRUE(std::any_of(devices.begin(), devices.end(), [](const AdapterInfo& d) { return d.probed; }))
        << "no device of this machine was probed";
    EXPECT_FALSE(sys::win::LoadedGLDrivers().empty());
}

// The adapters and levels differ between machines, so the expected values are worked out from the
// enumeration and the device's own description instead of being written down.
TEST(D3D11AdapterSelection, TheDevicesOfThisMachine) {
    sys::d3d11::test::UseHeadlessGL();
    sys::win::HWND window = sys::win::CreateWindow("adapters", 0, 0, 0, 32, 32);
    ASSERT_NE(window, nullptr) << sys::win::GetLastErrorText();
    const std::vector<AdapterInfo> devices = sys::d3d11::EnumerateAdapters();
    for (const AdapterInfo& device : devices) EXPECT_FALSE(device.description.empty());
    // Capturing starts after the direct enumeration, so the lines checked below come from
    // constructing the device.
    test::LogCapture log;
    {
        // The device is built on the window, and the inner scope ends it before the window is
        // destroyed.
        const D3D11Device device(sys::win::GetSDLWindow(window));
        // The same rule as for the fake lists: software devices and failed probes do not count.
        EXPECT_EQ(device.getAdapters().size(),
                  size_t(std::count_if(devices.begin(), devices.end(), [](const AdapterInfo& d) { return !d.software && d.probed; })));
        const bool software = device.getDevice()->GetAdapterDesc().software;
        EXPECT_EQ(device.getDriverType(), software ? D3DDriverType::WARP : D3DDriverType::Hardware);
        // The software rasteriser's probe gives WARP the level its context has, 10_1 at least.
        const bool llvmpipe = std::any_of(devices.begin(), devices.end(), [](const AdapterInfo& d) { return d.software && d.probed; });
        // The two levels can be compared only when the device itself runs on the software
        // rasteriser that was probed. The maximum lifts a context level below 10_1 to the lowest
        // level WARP reports.
        if (llvmpipe && software) {
            EXPECT_EQ(device.getWARPFeatureLevel(), std::max(device.getFeatureLevel(), D3DFeatureLevel::Level_10_1));
        }
        const std::vector<std::string> lines = log.take();
        // Looks for a part of a line, because adapter names and levels vary with the machine.
        const auto logged = [&](const std::string& part) {
            return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
        };
        EXPECT_TRUE(logged("adapters available"));
        EXPECT_TRUE(logged("ℹ️ [D3D_DRIVER_TYPE_REFERENCE] supports D3D_FEATURE_LEVEL_10_1"));
        EXPECT_TRUE(logged("D3D11Device::createDevice(targetDevice = 0, targetAdapterIndex = none, deviceFlags = 0)"));
        EXPECT_TRUE(logged("✅ D3D11 device created. Driver type: "));
    }
    sys::win::DestroyWindow(window);
}

} // namespace d3d11_adapter_test
} // namespace hvn
