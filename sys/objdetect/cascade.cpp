/*
 * Finds objects in grey images by handing the work to a shared library opened at run time, so a
 * program that never detects anything never loads it. The first call that needs the library
 * resolves its three functions into one table, and every later call goes through that table. Load
 * wraps the library's handle in a Cascade, detect passes the handle back along with a callback
 * that fills the caller's vector, and the destructor returns it to the library.
 */
#include "sys/objdetect/cascade.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

#include "sys/objdetect/cascade_module.hpp"

namespace hvn::sys::objdetect {

namespace {

constexpr const char* CascadeModuleName = "libhvn_objdetect.so";

struct CascadeModule {
    decltype(&hvn_cascade_load) load = nullptr;
    decltype(&hvn_cascade_free) free = nullptr;
    decltype(&hvn_cascade_detect) detect = nullptr;
};

void* OpenCascadeModule() {
    if (void* module = ::dlopen(CascadeModuleName, RTLD_NOW | RTLD_LOCAL)) return module;
    char exe[PATH_MAX];
    // readlink writes no terminating zero, so the path is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length <= 0) return nullptr;
    std::string path(exe, size_t(length));
    // Keeps the final slash: "/opt/app/bin/tool" becomes "/opt/app/bin/", ready for the module
    // name.
    path.erase(path.rfind('/') + 1);
    return ::dlopen((path + CascadeModuleName).c_str(), RTLD_NOW | RTLD_LOCAL);
}

// Loaded once and kept: OpenCV cannot be unloaded safely. Null when it cannot be loaded.
const CascadeModule* LoadCascadeModule() {
    // The static's initialiser runs once even when several threads arrive together. A failure is
    // kept as well: after a null result no later call tries again.
    static const CascadeModule* const loaded = []() -> const CascadeModule* {
        void* module = OpenCascadeModule();
        if (!module) return nullptr;
        static CascadeModule functions;
        functions.load = reinterpret_cast<decltype(&hvn_cascade_load)>(::dlsym(module, "hvn_cascade_load"));
        functions.free = reinterpret_cast<decltype(&hvn_cascade_free)>(::dlsym(module, "hvn_cascade_free"));
        functions.detect = reinterpret_cast<decltype(&hvn_cascade_detect)>(::dlsym(module, "hvn_cascade_detect"));
        // A module lacking one of the three functions counts as not loaded, so callers need no
        // check of single pointers.
        if (!functions.load || !functions.free || !functions.detect) return nullptr;
        return &functions;
    }();
    return loaded;
}

void CollectFound(void* user, int32_t x, int32_t y, int32_t width, int32_t height) {
    static_cast<std::vector<Found>*>(user)->push_back({x, y, width, height});
}

} // namespace

bool ModuleAvailable() { return LoadCascadeModule() != nullptr; }

std::unique_ptr<Cascade> Cascade::Load(const std::string& path) {
    const CascadeModule* module = LoadCascadeModule();
    if (!module) return nullptr;
    HvnCascade* cascade = module->load(path.c_str());
    if (!cascade) return nullptr;
    // The constructor is private, which rules out std::make_unique here.
    return std::unique_ptr<Cascade>(new Cascade(cascade));
}

Cascade::~Cascade() {
    // A cascade exists only when the module loaded.
    LoadCascadeModule()->free(m_cascade);
}

void Cascade::detect(const uint8_t* grey, int32_t width, int32_t height, size_t stride, int32_t minNeighbors,
                     int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight, std::vector<Found>& found) const {
    // Cleared first because a search that fails reports nothing back; the caller then sees an
    // empty result, not the previous one.
    found.clear();
    LoadCascadeModule()->detect(m_cascade, grey, width, height, stride, minNeighbors, minWidth, minHeight, maxWidth, maxHeight,
                                &CollectFound, &found);
}

} // namespace hvn::sys::objdetect
