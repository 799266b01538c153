#include "sys/win/gl_driver.hpp"

#include <dlfcn.h>
#include <link.h>

#include <string_view>

namespace hvn::sys::win {

namespace {

bool IsGLDriver(std::string_view file) {
    return file.ends_with("_dri.so") || file.starts_with("libgallium-");
}

// By the file's name, not its path: a folder's name (a checkout's) would take in every module in it.
bool IsGLLibrary(std::string_view file) {
    if (IsGLDriver(file)) return true;
    for (const char* part : {"mesa", "libEGL", "libGL", "libLLVM", "libgbm"}) {
        if (file.find(part) != std::string_view::npos) return true;
    }
    return false;
}

std::vector<std::string> LoadedModules(bool (*wanted)(std::string_view file)) {
    struct Search {
        bool (*wanted)(std::string_view);
        std::vector<std::string> found;
    } search{wanted, {}};
    dl_iterate_phdr(
        [](dl_phdr_info* module, size_t, void* data) {
            auto& search = *static_cast<Search*>(data);
            const std::string_view path = module->dlpi_name ? module->dlpi_name : "";
            if (search.wanted(path.substr(path.rfind('/') + 1))) search.found.emplace_back(path);
            return 0;
        },
        &search);
    return search.found;
}

} // namespace

std::vector<std::string> LoadedGLDrivers() {
    return LoadedModules(IsGLDriver);
}

void KeepGLLibrariesLoaded() {
    for (const std::string& library : LoadedModules(IsGLLibrary)) {
        // RTLD_NOLOAD: only a module already mapped; RTLD_NODELETE: never unmapped from now on,
        // whatever dlclose follows (this one included).
        if (void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(handle);
    }
}

} // namespace hvn::sys::win
