/*
 * Lists the graphics devices EGL knows of and learns what they can do by briefly creating an
 * OpenGL 3.3 core context on them. EnumerateAdapters fetches the device handles, reads a device's
 * extension string and DRM node, and hands it to Probe, which fills in renderer, vendor, version
 * and video memory. A device whose probe fails stays in the list with probed false and a fallback
 * description. Probing changes the thread's current context and bound API, so both are saved
 * before the loop and put back after it.
 */
#include "sys/d3d11/adapters.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>

#include "sys/d3d11/gl.hpp"
#include "sys/win/gl_driver.hpp"

namespace hvn::sys::d3d11 {

namespace {

// More devices than any machine has; the list is cut there.
constexpr EGLint MaxDevices = 32;
constexpr GLenum DedicatedVidmemNVX = 0x9047; // GL_GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX, in KiB

// Matches whole space-separated words, since a plain substring search would accept a name that
// merely begins a longer one. Looking for "EGL_EXT_device_drm" in "EGL_EXT_device_drm_render_node"
// hits at position 0, but the next character is '_', so the search moves on. A null list, which
// EGL's string queries return on failure, has no words.
bool HasWord(const char* list, std::string_view word) {
    if (!list) return false;
    const std::string_view all(list);
    for (size_t pos = all.find(word); pos != std::string_view::npos; pos = all.find(word, pos + 1)) {
        const bool startOk = pos == 0 || all[pos - 1] == ' ';
        const size_t end = pos + word.size();
        if (startOk && (end == all.size() || all[end] == ' ')) return true;
    }
    return false;
}

bool HasGLExtension(const char* name) {
    // A core profile offers no single GL_EXTENSIONS string through glGetString, so the names are
    // fetched by index.
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* ext = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
        if (ext && std::strcmp(ext, name) == 0) return true;
    }
    return false;
}

// Turns the null that glGetString gives on an error into an empty string, because a std::string
// must not be built from null.
std::string GLText(GLenum name) {
    const auto* s = reinterpret_cast<const char*>(glGetString(name));
    return s ? s : "";
}

// "/dev/dri/card0" -> the PCI vendor id in /sys/class/drm/card0/device/vendor ("0x10de").
uint32_t PciVendorId(const std::string& deviceFile) {
    const size_t slash = deviceFile.rfind('/');
    if (slash == std::string::npos) return 0;
    std::ifstream in("/sys/class/drm/" + deviceFile.substr(slash + 1) + "/device/vendor");
    std::string text;
    // Covers a missing file as well as an empty one: extraction from a stream that failed to open
    // fails too.
    if (!(in >> text)) return 0;
    // Base 16 accepts the leading 0x, so "0x10de" becomes 4318.
    return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
}

// Terminates a display the probe initialised itself, on every way out of the probe. A display
// already initialised by another user of the same device (SDL's offscreen video) is left alone:
// terminating it would pull it from under them. One left initialised keeps its driver screen
// alive, and with a software driver that screen's rasteriser threads. The driver itself stays
// loaded (sys/win/gl_driver.hpp).
class ProbeDisplay {
public:
    explicit ProbeDisplay(EGLDisplay display) : m_display(display) {
        if (m_display == EGL_NO_DISPLAY) return;
        // Querying an uninitialised display fails with EGL_NOT_INITIALIZED.
        const bool alreadyInitialised = eglQueryString(m_display, EGL_VENDOR) != nullptr;
        if (!alreadyInitialised) eglGetError();
        // On a display that is already initialised this has no effect beyond returning true, so it
        // serves the shared case too.
        m_ready = eglInitialize(m_display, nullptr, nullptr);
        if (m_ready) win::KeepGLLibrariesLoaded();
        m_owned = m_ready && !alreadyInitialised;
    }
    ~ProbeDisplay() {
        if (m_owned) eglTerminate(m_display);
    }
    // A copy would terminate the same display a second time.
    ProbeDisplay(const ProbeDisplay&) = delete;
    ProbeDisplay& operator=(const ProbeDisplay&) = delete;

    EGLDisplay get() const { return m_display; }
    bool ready() const { return m_ready; }

private:
    EGLDisplay m_display;
    bool m_ready = false;
    bool m_owned = false;
};

// Makes a surfaceless 3.3 core context on the device, reads what it is, and drops it again.
void Probe(EGLDeviceEXT device, PFNEGLGETPLATFORMDISPLAYEXTPROC getPlatformDisplay, AdapterInfo& info) {
    const ProbeDisplay probeDisplay(getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, device, nullptr));
    if (!probeDisplay.ready()) return;
    const EGLDisplay display = probeDisplay.get();
    // The context is made current below without a surface, which needs this extension.
    if (!HasWord(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) return;
    if (!eglBindAPI(EGL_OPENGL_API)) return;
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // A missing config does not end the probe: the context is then asked for with
    // EGL_NO_CONFIG_KHR.
    const bool haveConfig = eglChooseConfig(display, configAttributes, &config, 1, &count) && count == 1;
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(display, haveConfig ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) return;
    if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        info.description = GLText(GL_RENDERER);
        info.glVendor = GLText(GL_VENDOR);
        glGetIntegerv(GL_MAJOR_VERSION, &info.glMajor);
        glGetIntegerv(GL_MINOR_VERSION, &info.glMinor);
        if (HasGLExtension("GL_NVX_gpu_memory_info")) {
            GLint kib = 0;
            glGetIntegerv(DedicatedVidmemNVX, &kib);
            // Widened before the multiplication so that it cannot overflow 32 bits: 8388608 KiB
            // becomes 8589934592 bytes.
            if (kib > 0) info.dedicatedVideoMemory = static_cast<uint64_t>(kib) * 1024;
        }
        // Folds the version into one number: 3.3 gives 33 and 4.6 gives 46, while 3.2 gives 32 and
        // leaves probed false.
        info.probed = info.glMajor * 10 + info.glMinor >= 33;
        // Released first, because EGL puts off destroying a context for as long as it is current.
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    eglDestroyContext(display, context);
}

} // namespace

bool IsSoftwareRenderer(const std::string& renderer) {
    // Searched as substrings, since the renderer text can carry more than the bare name.
    for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
        if (renderer.find(name) != std::string::npos) return true;
    }
    return false;
}

std::vector<AdapterInfo> EnumerateAdapters() {
    std::vector<AdapterInfo> adapters;
    // Client extensions are queried without a display. Where EGL does not support that, the query
    // returns null and HasWord reports the extension as absent.
    if (!HasWord(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), "EGL_EXT_device_enumeration")) return adapters;
    const auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    const auto queryDeviceString = reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(eglGetProcAddress("eglQueryDeviceStringEXT"));
    const auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!queryDevices || !queryDeviceString || !getPlatformDisplay) return adapters;
    EGLDeviceEXT devices[MaxDevices] = {};
    EGLint count = 0;
    if (!queryDevices(MaxDevices, devices, &count)) return adapters;
    // The probes make their own contexts current: put back what the caller had.
    const EGLDisplay savedDisplay = eglGetCurrentDisplay();
    const EGLContext savedContext = eglGetCurrentContext();
    const EGLSurface savedDraw = eglGetCurrentSurface(EGL_DRAW), savedRead = eglGetCurrentSurface(EGL_READ);
    const EGLenum savedApi = eglQueryAPI();
    for (EGLint i = 0; i < count && i < MaxDevices; ++i) {
        AdapterInfo info;
        info.index = static_cast<uint32_t>(i);
        const char* extensions = queryDeviceString(devices[i], EGL_EXTENSIONS);
        info.software = HasWord(extensions, "EGL_MESA_device_software");
        std::string deviceFile;
        if (HasWord(extensions, "EGL_EXT_device_drm")) {
            if (const char* file = queryDeviceString(devices[i], EGL_DRM_DEVICE_FILE_EXT)) deviceFile = file;
            info.vendorId = PciVendorId(deviceFile);
        }
        Probe(devices[i], getPlatformDisplay, info);
        // Still empty when the probe gave up before reading GL_RENDERER; the device file or the
        // index then names the entry.
        if (info.description.empty()) info.description = deviceFile.empty() ? "EGL device " + std::to_string(i) : deviceFile;
        info.software = info.software || IsSoftwareRenderer(info.description);
        adapters.push_back(std::move(info));
    }
    eglBindAPI(savedApi);
    // Without a saved context there is nothing to restore, as Probe has released its own.
    if (savedContext != EGL_NO_CONTEXT) eglMakeCurrent(savedDisplay, savedDraw, savedRead, savedContext);
    return adapters;
}

} // namespace hvn::sys::d3d11
