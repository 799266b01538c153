#pragma once
// Why the system could not look at a path, in words that name the part of the path at fault, so
// that a user can find it: a file-system failure is reported, never left to end the program.
#include <system_error>

#include "framework/core/io/file_path.hpp"

namespace hvn::FileSystem {

// What is wrong with path, given the error a look at it gave:
//   "/a/b" is a link loop
//   the folder "/a" cannot be read (permission denied)
//   "/a/f" is not a folder
//   the path "/a/bbb…bbb" is too long: 5012 bytes, the system takes at most 4095
// Each leading part of the path is looked at again (one status query a part, only here, on the
// way to a message) to find the first that fails; a long path is shortened in the text.
String DescribeFailure(FilePathView path, const std::error_code& error);

// The path in double quotes; one of more than 120 characters by its first 80 and last 32.
String ShownPath(FilePathView path);

} // namespace hvn::FileSystem
