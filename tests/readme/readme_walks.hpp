#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace hvn::test {

// A file's bytes as text; empty when it cannot be read.
std::string ReadText(const std::filesystem::path& path);

// Checks the walks through the code in a README against the sources under root. The walks are the
// paragraphs after "## Three walks through the code", each opening with a bold title. In them:
// - a name paired with a file, as "`A` (`file`)", "(`A`, `file`)" or "`A` in `file`", must occur
//   in that file;
// - a hop, "`A` (`file`) ... calls `B`", needs A's definition in its file with B in its body. A
//   clause's subject is the sentence's first pair, a pair followed by ", which", or one after
//   "whose";
// - a sentence that opens with a function and its file continues the walk: the function must be
//   named in the body of a function the walk named before it.
// Returns one line per fault; empty when the walks hold.
std::vector<std::string> CheckReadmeWalks(const std::string& readme, const std::filesystem::path& root);

}  // namespace hvn::test
