#pragma once
// Test helper for the whole programs (the player, the runner) run on a crafted game: one run in a
// folder, headless and silent, its stdout and stderr in one log file there, waited for within the
// children's deadline (child_wait.hpp).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_wait.hpp"

extern char** environ;

namespace hvn::test {

// Runs `program` with `args` in `folder`, offscreen, with dummy audio, its data home in
// folder/data, HALVERN_MEMORY_LIMIT=limit, and `env` ("NAME=value") over this process's
// environment; its stdout and stderr in folder/<log>. Its exit status; -1 when it did not exit.
inline int RunProgramIn(const std::filesystem::path& program, const std::vector<std::string>& args,
                        const std::filesystem::path& folder, const std::string& limit, const std::string& log,
                        const std::vector<std::string>& env = {}) {
    std::vector<std::string> own{"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "HALVERN_MEMORY_LIMIT=" + limit,
                                 "XDG_DATA_HOME=" + (folder / "data").string()};
    own.insert(own.end(), env.begin(), env.end());
    const auto named = [](const std::string& entry) { return entry.substr(0, entry.find('=') + 1); };
    std::vector<std::string> all = own;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (std::none_of(own.begin(), own.end(), [&](const std::string& o) { return named(o) == named(entry); })) {
            all.push_back(entry);
        }
    }
    std::vector<char*> envp;
    for (std::string& e : all) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string path = program.string();
    std::vector<std::string> words{path};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string logPath = (folder / log).string();
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << path;
        return -1;
    }
    const int status = WaitForChild(pid, path);
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace hvn::test
