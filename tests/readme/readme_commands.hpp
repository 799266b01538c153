#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace hvn::test {

// Checks the commands a document shows (its lines indented by four spaces) against the checkout at
// root, so that a command a reader copies names what is there:
// - a word `scripts/<name>` must be an executable script of the checkout;
// - `--preset <name>` must be a preset of CMakePresets.json;
// - `--target <name>` must be a target some CMakeLists.txt makes;
// - a word `build/<folder>/<name>` (a build output) must have <folder> in the checkout, and the
//   CMakeLists.txt of the deepest part of <folder> that has one must name <name>'s file name.
// Text after " #" on a line is a comment. Returns one line per fault; empty when all hold.
std::vector<std::string> CheckReadmeCommands(const std::string& document, const std::string& documentName,
                                             const std::filesystem::path& root);

}  // namespace hvn::test
