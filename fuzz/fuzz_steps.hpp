#pragma once
// What the targets that read their input as steps share: the input read a byte at a time (zero
// past its end), and the failure that stops the fuzzer with what broke.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

[[noreturn]] inline void FuzzFail(const std::string& what) {
    std::fprintf(stderr, "==fuzz== %s\n", what.c_str());
    std::abort();
}

struct FuzzSteps {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool More() const { return at < size; }
    std::uint8_t Byte() { return at < size ? data[at++] : 0; }
};
