#pragma once
// hvn::CConsole: the process's console, opened on demand.
//
// Here a process already has its console: the standard output and input it was started with
// (the terminal, or whatever they were redirected to). Opening takes those streams as the
// console's output and input; closing flushes the output and lets them go. The process's own
// streams are never closed or reopened, so nothing written to them is lost.
#include <cstdio>

#include "framework/core/interfaces/console.hpp"

namespace hvn {

class CConsole final : public IHalvernConsole {
public:
    ~CConsole() override;

    void open() override;
    void close() override;

    bool isOpen() const noexcept { return m_open; }
    // The console's streams; null while closed.
    std::FILE* output() const noexcept { return m_output; }
    std::FILE* input() const noexcept { return m_input; }

private:
    std::FILE* m_output = nullptr;
    std::FILE* m_input = nullptr;
    bool m_open = false;
};

} // namespace hvn
