#pragma once
// Haar-cascade detection through the module libhvn_objdetect.so, loaded on first use: looked up
// by name, then in the build's module folder, then beside the executable.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct HvnCascade;

namespace hvn::sys::objdetect {

struct Found {
    int32_t x, y, width, height;
};

class Cascade {
public:
    // Null when the module or the cascade file cannot be loaded.
    static std::unique_ptr<Cascade> Load(const std::string& path);
    ~Cascade();
    Cascade(const Cascade&) = delete;
    Cascade& operator=(const Cascade&) = delete;

    // Replaces found with what the search finds in the grey image (rows stride bytes apart).
    void detect(const uint8_t* grey, int32_t width, int32_t height, size_t stride, int32_t minNeighbors, int32_t minWidth,
                int32_t minHeight, int32_t maxWidth, int32_t maxHeight, std::vector<Found>& found) const;

private:
    explicit Cascade(HvnCascade* cascade) : m_cascade(cascade) {}
    HvnCascade* m_cascade;
};

// Whether the module loads (it is loaded once and kept).
bool ModuleAvailable();

} // namespace hvn::sys::objdetect
