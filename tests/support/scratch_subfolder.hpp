#pragma once
// A folder of a test's own inside the scratch working directory every test runs in
// (scratch_working_directory.cpp): "<stem>-<n>", the first n not taken, by its absolute path, so
// that it stays right when the test changes the working directory. Made in a suite's set-up, it
// lives in the program's folder instead. Removed with the object, and at the latest with the
// scratch folder it stands in.
#include <filesystem>
#include <string>
#include <system_error>

namespace hvn::test {

class ScratchSubfolder {
public:
    explicit ScratchSubfolder(const std::string& stem = "scratch") : path(Make(stem)) {}
    ~ScratchSubfolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ScratchSubfolder(const ScratchSubfolder&) = delete;
    ScratchSubfolder& operator=(const ScratchSubfolder&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return path / name; }

    const std::filesystem::path path;

private:
    static std::filesystem::path Make(const std::string& stem) {
        const std::filesystem::path here = std::filesystem::current_path();
        for (unsigned n = 1;; ++n) {
            std::filesystem::path candidate = here / (stem + "-" + std::to_string(n));
            if (std::filesystem::create_directory(candidate)) return candidate;
        }
    }
};

} // namespace hvn::test
