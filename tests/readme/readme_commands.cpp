/*
 * Checks the indented command lines of a document against a checkout, word by word.
 * CheckReadmeCommands loads the CMake lists and the presets once, then cuts each command line into
 * words and picks a check by the word's prefix or by the option it is. Script words are tested on
 * disk, preset and target names are searched for in the loaded text, and build outputs go to
 * CheckBuildOutput, which reads the list file nearest to the output's folder. The files are
 * searched as text with patterns, not parsed.
 */
#include "tests/readme/readme_commands.hpp"

#include <regex>
#include <sstream>

#include "tests/readme/readme_walks.hpp"

namespace hvn::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Words(const std::string& line) {
    // Without " #" find gives npos and substr keeps the whole line. The space is part of the mark,
    // so a # inside a word does not cut it.
    std::istringstream in(line.substr(0, line.find(" #")));
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

// Every CMakeLists.txt of the checkout's own folders (build folders left out), read once.
std::string AllListFiles(const fs::path& root) {
    // The walk below meets this file again; the text is only searched, so having it twice changes
    // no answer.
    std::string all = ReadText(root / "CMakeLists.txt");
    std::error_code code;
    for (fs::recursive_directory_iterator it(root, fs::directory_options::none, code), end; !code && it != end;
         it.increment(code)) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() && (name.starts_with("build") || name.starts_with("."))) {
            it.disable_recursion_pending();
        } else if (name == "CMakeLists.txt") {
            all += ReadText(it->path());
        }
    }
    return all;
}

std::string Escaped(const std::string& text) {
    // In the replacement `$&` is the matched character and the backslash before it is literal:
    // `demo.DAT` becomes `demo\.DAT`, whose dot matches only a dot.
    return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

// Whether text names word whole: not as part of a longer name (game_runner does not name runner).
bool NamesWord(const std::string& text, const std::string& word) {
    // A dot counts as part of a name, so `runner.cpp` does not name runner, while a slash or
    // bracket ends one, so `demo/runner)` does.
    return std::regex_search(text, std::regex("(^|[^A-Za-z0-9_.])" + Escaped(word) + "($|[^A-Za-z0-9_.])"));
}

bool MakesTarget(const std::string& lists, const std::string& target) {
    // The target must be the first argument and end at white space or a bracket:
    // `add_executable(game_runner main.cpp)` makes game_runner but not game_run.
    const std::regex made("(add_executable|add_library|add_custom_target|hvn_[a-z_]+)\\(\\s*" + Escaped(target) + "[\\s)]");
    return std::regex_search(lists, made);
}

bool HasPreset(const std::string& presets, const std::string& name) {
    // A plain text search, so the presets file must keep exactly one space after the colon.
    return presets.find("\"name\": \"" + name + "\"") != std::string::npos;
}

// build/<folder>/<name>: the CMakeLists.txt of the deepest existing part of <folder> names <name>.
std::string CheckBuildOutput(const std::string& word, const fs::path& root) {
    const fs::path output = fs::path(word).lexically_relative("build");
    fs::path folder;
    fs::path lists;
    // For `build/tools/runner/game_runner` the parts are tools and runner. The descent stops at
    // the first part the checkout lacks, and lists keeps the last CMakeLists.txt passed, so a
    // folder that exists only in the build tree falls back to its parent's list.
    for (const fs::path& part : output.parent_path()) {
        if (!fs::is_directory(root / folder / part)) {
            break;
        }
        folder /= part;
        if (fs::exists(root / folder / "CMakeLists.txt")) {
            lists = root / folder / "CMakeLists.txt";
        }
    }
    // The root's own CMakeLists.txt is never a candidate, so an output directly under build/ ends
    // here too.
    if (folder.empty() || lists.empty()) {
        return "`" + word + "`: no folder of the checkout with a CMakeLists.txt builds it";
    }
    const std::string file = output.filename().string();
    // Comments are removed first, since a name mentioned only in one builds nothing; `.` stops at
    // the line end, so the next line survives.
    if (!NamesWord(std::regex_replace(ReadText(lists), std::regex("#.*"), ""), file)) {
        return "`" + word + "`: " + lists.lexically_relative(root).string() + " does not name " + file;
    }
    return {};
}

}  // namespace

std::vector<std::string> CheckReadmeCommands(const std::string& document, const std::string& documentName,
                                             const fs::path& root) {
    std::vector<std::string> faults;
    const std::string lists = AllListFiles(root);
    const std::string presets = ReadText(root / "CMakePresets.json");
    std::istringstream in(document);
    std::size_t number = 0;
    for (std::string line; std::getline(in, line);) {
        // Counted before prose lines are skipped, so the number in a fault is the line of the
        // document.
        ++number;
        if (!line.starts_with("    ")) {
            continue;
        }
        const std::string where = documentName + ":" + std::to_string(number) + ": ";
        const std::vector<std::string> words = Words(line);
        for (std::size_t i = 0; i < words.size(); ++i) {
            const std::string& word = words[i];
            // Guards words[i + 1] below: an option that ends its line has no name to check.
            const bool last = i + 1 == words.size();
            if (word.starts_with("scripts/")) {
                // The scripts have no extension; a name with one is a data file the line reads.
                const std::string name = word.substr(0, word.find_first_of("'\")|;"));
                const fs::path file = root / name;
                const fs::perms perms = fs::status(file).permissions();
                // The regular-file test is needed beside the permission bit, because a folder
                // normally carries the execute bit as well.
                if (fs::path(name).has_extension() ? !fs::is_regular_file(file)
                                                   : !fs::is_regular_file(file) ||
                                                         (perms & fs::perms::owner_exec) == fs::perms::none) {
                    faults.push_back(where + "`" + name + "` is not " +
                                     (fs::path(name).has_extension() ? "a file" : "an executable script") +
                                     " of the checkout");
                }
            } else if (word == "--preset" && !last && !HasPreset(presets, words[i + 1])) {
                faults.push_back(where + "no preset `" + words[i + 1] + "` in CMakePresets.json");
            } else if (word == "--target" && !last && !MakesTarget(lists, words[i + 1])) {
                faults.push_back(where + "no CMakeLists.txt makes the target `" + words[i + 1] + "`");
            } else if (word.starts_with("build/")) {
                if (std::string fault = CheckBuildOutput(word, root); !fault.empty()) {
                    faults.push_back(where + fault);
                }
            }
        }
    }
    return faults;
}

}  // namespace hvn::test
