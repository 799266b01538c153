// The licence page must name every library the built player links or loads at run time: the
// libraries ldd finds for the program and for each module it loads on first use are matched to
// the page's titles.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "framework/core/engine/builtin_licenses.hpp"
#include "framework/core/text/unicode.hpp"
#include "tests/support/command_within.hpp"

namespace hvn::sys::objdetect::detail {
extern const char* const BuildModuleFolder; // the build's module folder (cmake/hvn.cmake)
} // namespace hvn::sys::objdetect::detail

namespace hvn {
namespace player_licenses_test {

namespace fs = std::filesystem;

fs::path BuildFolder() { return fs::read_symlink("/proc/self/exe").parent_path() / "../.."; }

// The library names (sonames without their version) that the dynamic linker loads for a file.
std::set<std::string> LinkedLibraries(const fs::path& file) {
    std::set<std::string> names;
    const std::string command = "ldd '" + file.string() + "' 2>&1";
    const hvn::test::CommandRun run = hvn::test::RunWithin(command, std::chrono::seconds(60));
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        const std::string name = fs::path(first).filename().string();
        const size_t so = name.find(".so");
        if (so == std::string::npos) {
            ADD_FAILURE() << file << ": " << line;
            continue;
        }
        names.insert(name.substr(0, so));
    }
    EXPECT_TRUE(run.ended && run.status == 0) << file;
    return names;
}

// Where the dynamic linker finds a library the program loads by name.
// Where the dynamic linker's folders hold a library. Found without loading it: loading GTK or the
// GL driver into the test process initialises them, and what they keep is reported as leaks.
fs::path LibraryPath(const char* name) {
    for (const char* folder : {"/usr/local/lib/x86_64-linux-gnu", "/usr/local/lib", "/usr/lib/x86_64-linux-gnu",
                               "/lib/x86_64-linux-gnu", "/usr/lib", "/lib"}) {
        const fs::path path = fs::path(folder) / name;
        if (fs::exists(path)) return fs::canonical(path);
    }
    return {};
}

// Every library found on this system, by name, to the title of its entry on the page.
const std::map<std::string, std::string> Titles{
    {"ld-linux-x86-64", "GNU C Library"}, {"libc", "GNU C Library"}, {"libm", "GNU C Library"},
    {"libpthread", "GNU C Library"}, {"libdl", "GNU C Library"}, {"linux-vdso", ""}, // the kernel's
    {"libstdc++", "GCC runtime libraries"}, {"libgcc_s", "GCC runtime libraries"},
    {"libgomp", "GCC runtime libraries"}, {"libgfortran", "GCC runtime libraries"},
    {"libquadmath", "libquadmath"},
    {"liblz4", "LZ4"}, {"libz", "zlib"}, {"libzstd", "Zstandard"}, {"liblzma", "XZ Utils"},
    {"libbrotlicommon", "Brotli"}, {"libbrotlidec", "Brotli"},
    {"libbox2d", "Box2D"}, {"libangelscript", "AngelCode Scripting Library"}, {"libfmt", "fmt"},
    {"libdouble-conversion", "double-conversion"}, {"libkissfft-float", "kissfft"},
    {"libespeak-ng", "espeak-ng"}, {"libpcaudio", "pcaudiolib"}, {"libsonic", "sonic"},
    {"libfaad", "FAAD2"}, {"libmpg123", "mpg123"},
    {"libogg", "libogg"}, {"libvorbis", "libvorbis"}, {"libvorbisenc", "libvorbis"},
    {"libvorbisfile", "libvorbis"}, {"libFLAC", "FLAC"}, {"libopus", "Opus"}, {"libmp3lame", "LAME"},
    {"libsndfile", "libsndfile"}, {"libsamplerate", "libsamplerate"},
    {"libfluidsynth", "FluidSynth"}, {"libinstpatch-1.0", "libinstpatch"}, {"libjack", "JACK"},
    {"libreadline", "GNU Readline"}, {"libtinfo", "ncurses"}, {"libdb-5.3", "Berkeley DB"},
    {"libasound", "alsa-lib"}, {"libpulse", "PulseAudio"}, {"libpulse-simple", "PulseAudio"},
    {"libpulsecommon-16.1", "PulseAudio"}, {"libasyncns", "libasyncns"},
    {"libnotify", "libnotify"}, {"libglib-2.0", "GLib"}, {"libgobject-2.0", "GLib"}, {"libgio-2.0", "GLib"},
    {"libgmodule-2.0", "GLib"}, {"libffi", "libffi"}, {"libpcre2-8", "PCRE2"},
    {"libgtk-3", "GTK"}, {"libgdk-3", "GTK"}, {"libgdk_pixbuf-2.0", "GDK-PixBuf"},
    {"libpango-1.0", "Pango"}, {"libpangocairo-1.0", "Pango"}, {"libpangoft2-1.0", "Pango"},
    {"libcairo", "cairo"}, {"libcairo-gobject", "cairo"}, {"libpixman-1", "pixman"},
    {"libatk-1.0", "ATK and AT-SPI"}, {"libatk-bridge-2.0", "ATK and AT-SPI"}, {"libatspi", "ATK and AT-SPI"},
    {"libepoxy", "libepoxy"}, {"libfontconfig", "Fontconfig"}, {"libfribidi", "GNU FriBidi"},
    {"libthai", "libthai"}, {"libdatrie", "libdatrie"}, {"libgraphite2", "Graphite"},
    {"libfreetype", "FreeType"}, {"libharfbuzz", "HarfBuzz"}, {"libexpat", "Expat"},
    {"libpng16", "libpng"}, {"libjpeg", "libjpeg-turbo"}, {"libturbojpeg", "libjpeg-turbo"},
    {"libgif", "giflib"}, {"libwebp", "libwebp"},
    {"libSDL2-2.0", "Simple DirectMedia Layer"}, {"libdecor-0", "libdecor"},
    {"libwayland-client", "Wayland"}, {"libwayland-cursor", "Wayland"}, {"libwayland-egl", "Wayland"},
    {"libwayland-server", "Wayland"}, {"libxkbcommon", "libxkbcommon"},
    {"libX11", "X.Org libraries"}, {"libX11-xcb", "X.Org libraries"}, {"libXau", "X.Org libraries"},
    {"libXdmcp", "X.Org libraries"}, {"libXext", "X.Org libraries"}, {"libXfixes", "X.Org libraries"},
    {"libXi", "X.Org libraries"}, {"libXrandr", "X.Org libraries"}, {"libXrender", "X.Org libraries"},
    {"libXcursor", "X.Org libraries"}, {"libXss", "X.Org libraries"}, {"libXcomposite", "X.Org libraries"},
    {"libXdamage", "X.Org libraries"}, {"libXinerama", "X.Org libraries"}, {"libxshmfence", "X.Org libraries"},
    {"libxcb", "libxcb"}, {"libxcb-dri2", "libxcb"}, {"libxcb-dri3", "libxcb"}, {"libxcb-present", "libxcb"},
    {"libxcb-randr", "libxcb"}, {"libxcb-render", "libxcb"}, {"libxcb-shm", "libxcb"},
    {"libxcb-sync", "libxcb"}, {"libxcb-xfixes", "libxcb"},
    {"libEGL", "libglvnd"}, {"libOpenGL", "libglvnd"}, {"libGLX", "libglvnd"}, {"libGLdispatch", "libglvnd"},
    {"libEGL_mesa", "Mesa"}, {"libGLX_mesa", "Mesa"}, {"libgbm", "Mesa"}, {"libglapi", "Mesa"},
    {"libdrm", "libdrm"}, {"libdrm_amdgpu", "libdrm"}, {"libdrm_intel", "libdrm"}, {"libdrm_nouveau", "libdrm"},
    {"libdrm_radeon", "libdrm"}, {"libLLVM-15", "LLVM"}, {"libelf", "elfutils"}, {"libedit", "libedit"},
    {"libz3", "Z3"}, {"libsensors", "lm-sensors"}, {"libpciaccess", "libpciaccess"}, {"libxml2", "libxml2"},
    {"libicuuc", "ICU"}, {"libicudata", "ICU"},
    {"libdbus-1", "D-Bus"}, {"libsystemd", "systemd"}, {"libcap", "libcap"}, {"libgcrypt", "Libgcrypt"},
    {"libgpg-error", "libgpg-error"}, {"libblkid", "util-linux"}, {"libmount", "util-linux"},
    {"libselinux", "libselinux"}, {"libbsd", "libbsd"}, {"libmd", "libmd"},
    {"libopencv_core", "OpenCV"}, {"libopencv_imgproc", "OpenCV"}, {"libopencv_objdetect", "OpenCV"},
    {"libopencv_dnn", "OpenCV"}, {"libopencv_calib3d", "OpenCV"}, {"libopencv_features2d", "OpenCV"},
    {"libopencv_flann", "OpenCV"}, {"libprotobuf", "Protocol Buffers"}, {"libtbb", "oneTBB"},
    {"libblas", "LAPACK and BLAS"}, {"liblapack", "LAPACK and BLAS"},
};

const std::set<std::string> SanitizerRuntimes = {"libasan", "libubsan", "libtsan", "liblsan"};

TEST(PlayerLicensesTest, ThePageNamesEveryLibraryThePlayerLinksOrLoads) {
    const fs::path build = BuildFolder();
    // The program, then what it loads on first use: GTK for the file dialogs, FluidSynth for the
    // soundfont, the object-detection module with OpenCV, and the GL driver behind libEGL.
    std::map<std::string, std::set<std::string>> loaded;
    loaded["halvern"] = LinkedLibraries(build / "shell/halvern");
    ASSERT_TRUE(loaded["halvern"].contains("libespeak-ng"));
    for (const char* module : {"libgtk-3.so.0", "libfluidsynth.so.3", "libEGL_mesa.so.0"}) {
        const fs::path path = LibraryPath(module);
        ASSERT_FALSE(path.empty()) << module;
        loaded[module] = LinkedLibraries(path);
        loaded[module].insert(fs::path(module).stem().stem().string());
        if (std::string(module) == "libEGL_mesa.so.0") {
            const fs::path driver = path.parent_path() / "dri/swrast_dri.so";
            if (fs::exists(driver)) loaded["swrast_dri"] = LinkedLibraries(driver);
        }
    }
    loaded["libhvn_objdetect"] = LinkedLibraries(fs::path(hvn::sys::objdetect::detail::BuildModuleFolder) / "libhvn_objdetect.so");
    ASSERT_TRUE(loaded["libhvn_objdetect"].contains("libopencv_objdetect"));

    std::set<std::string> titles;
    for (const LicenseInfo& entry : detail::BuiltinLicenses()) titles.insert(Unicode::ToUTF8(entry.title));
    for (const auto& [loader, libraries] : loaded) {
        for (const std::string& library : libraries) {
            // A sanitizer build links the sanitizers' runtimes; no player ships with them.
            if (SanitizerRuntimes.contains(library)) continue;
            const auto title = Titles.find(library);
            if (title == Titles.end()) {
                ADD_FAILURE() << loader << " loads " << library << ", which the licence page does not cover";
            } else if (!title->second.empty()) {
                EXPECT_TRUE(titles.contains(title->second)) << library << ": no entry \"" << title->second << "\"";
            }
        }
    }
    // The fonts the program packs (M+) or opens from the system's font folders (the emoji), and
    // the system's General MIDI soundfont.
    for (const char* title : {"M+ FONTS", "Noto Color Emoji", "Fluid (R3) General MIDI SoundFont"}) {
        EXPECT_TRUE(titles.contains(title)) << title;
    }
}

} // namespace player_licenses_test
} // namespace hvn
