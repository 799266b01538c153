#pragma once
// Test helper for the whole programs (the player, the runner) run on a crafted game: one run in a
// folder, headless and silent (program_start.hpp), its stdout and stderr in one log file there,
// waited for within the children's deadline (child_wait.hpp).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_wait.hpp"
#include "tests/support/program_start.hpp"

namespace hvn::test {

// Runs `program` with `args` in `folder`, offscreen, with dummy audio, its data home in
// folder/data, HALVERN_MEMORY_LIMIT=limit, and `env` ("NAME=value") over this process's
// environment; its stdout and stderr in folder/<log>. Its exit status; -1 when it did not exit.
inline int RunProgramIn(const std::filesystem::path& program, const std::vector<std::string>& args,
                        const std::filesystem::path& folder, const std::string& limit, const std::string& log,
                        const std::vector<std::string>& env = {}) {
    std::vector<std::string> own{"HALVERN_MEMORY_LIMIT=" + limit, "XDG_DATA_HOME=" + (folder / "data").string()};
    own.insert(own.end(), env.begin(), env.end());
    STREAMS streams;
    streams.log = log.c_str();
    const pid_t pid = StartProgram(program, folder, args, own, streams);
    if (pid <= 0) {
        ADD_FAILURE() << "cannot start " << program;
        return -1;
    }
    const int status = WaitForChild(pid, program.string());
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace hvn::test
