/*
 * Borrows stdout and stdin between open and close; m_open makes repeated calls of either do
 * nothing, and the destructor closes before it logs.
 */
#include "framework/core/engine/engine_console.hpp"

#include "framework/core/api/logger.hpp"

namespace hvn {

CConsole::~CConsole() {
    close();
    Logger.write(LogKind::Trace, U"CConsole::~CConsole()");
}

void CConsole::open() {
    if (m_open) return;
    m_output = stdout;
    m_input = stdin;
    m_open = true;
}

void CConsole::close() {
    if (!m_open) return;
    if (m_output) std::fflush(m_output);
    m_output = nullptr;
    m_input = nullptr;
    m_open = false;
}

} // namespace hvn
