#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace hvn::test {

// A file's bytes as text; empty when it cannot be read.
std::string ReadText(const std::filesystem::path& path);

// Checks the walks through the code in a README against the sources under root. The walks are the
// paragraphs after "## Three walks through the code", each opening with a bold title. In them:
// - a name paired with a file, as "`A` (`file`)", "(`A`, `file`)" or "`A` in `file`", must be
//   declared, defined or named in that file as its whole qualified name: `ZT_GAME::EndStep` is
//   ZT_GAME's member, not any EndStep (leading namespaces may be left out, a class may not);
// - a hop, "`A` ... calls `B`", needs A's definition, in the file the walk pairs A with, to call B:
//   B written with its qualifiers, unqualified from a member of B's class, or through an object
//   whose class is B's, a base of it or derived from it (the class read from the object's
//   declaration, or from the engine's slot list for its getters; the bases from the files the
//   walks name and the headers they include). A's name is the clause's first
//   one, one followed by ", which", or one after "whose"; clauses end at a full stop, semicolon or
//   colon outside brackets. Every "calls" must be followed by the name of the function called;
// - a clause that opens with a function and its file continues the walk: some function the walk
//   named before it must call it (by the same rules).
// Returns one line per fault; empty when the walks hold.
std::vector<std::string> CheckReadmeWalks(const std::string& readme, const std::filesystem::path& root);

}  // namespace hvn::test
