#include "shell/zt_command_line.hpp"

namespace {

std::vector<std::string>& Arguments() {
    static std::vector<std::string> args;
    return args;
}

} // namespace

ZT_COMMAND_OPTIONS ZT_ParseCommandLine(const std::vector<std::string>& args) {
    ZT_COMMAND_OPTIONS options;
    for (const std::string& arg : args) {
        if (arg == "-LogLess") {
            options.logLevel = 0;
        } else if (arg == "-LogNormal") {
            options.logLevel = 1;
        } else if (arg == "-LogMore") {
            options.logLevel = 2;
        } else if (arg == "-DINPUT") {
            options.inputWord = 1;
        } else if (arg == "-XINPUT") {
            options.inputWord = 256;
        } else if (arg == "-DISPVER") {
            options.dispVer = true;
        }
    }
    return options;
}

void ZT_SetCommandLine(int argc, const char* const* argv) {
    Arguments().assign(argv, argv + (argc > 0 ? argc : 0));
}

const std::vector<std::string>& ZT_CommandLine() { return Arguments(); }
