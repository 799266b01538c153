#pragma once

#include <string>
#include <string_view>

namespace hvn::test {

// The absolute folder of this test program's data files ("<test folder>/data"). It is compiled
// into one generated source per program rather than given as a compile flag, so that the
// compiler cache serves every other source to checkouts in other folders.
const char* DataDir();

inline std::string DataPath(std::string_view name) {
    std::string path = DataDir();
    path += '/';
    path += name;
    return path;
}

}  // namespace hvn::test
