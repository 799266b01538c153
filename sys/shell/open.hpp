#pragma once
// Opening a document or address with the user's preferred program (the shell's "open" verb).
#include <string_view>

namespace hvn::sys::shell {

// Starts `xdg-open target` without a shell; the child is reaped in the background. True when it
// was started. A relative path that begins with '-' is passed as "./-..." so it cannot be taken
// for an option.
bool Open(std::string_view targetUtf8);

// The program Open starts; tests point it at a stand-in. Empty restores "xdg-open".
void SetOpenProgram(std::string_view program);

} // namespace hvn::sys::shell
