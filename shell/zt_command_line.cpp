#include "shell/zt_command_line.hpp"

namespace {

std::vector<std::string>& Arguments() {
    static std::vector<std::string> args;
    return args;
}

} // namespace

ZT_COMMAND_OPTIONS ZT_ParseCommandLine(const std::vector<std::string>& args) {
    ZT_COMMAND_OPTIONS options;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-LogLess") {
            options.logLevel = 0;
        } else if (arg == "-LogNormal") {
            options.logLevel = 1;
        } else if (arg == "-LogMore") {
            options.logLevel = 2;
        } else if (arg == "-DINPUT") {
            options.inputWord = ZT_INPUTWORD_JOYSTICK;
        } else if (arg == "-XINPUT") {
            options.inputWord = ZT_INPUTWORD_XINPUT;
        } else if (arg == "-DISPVER") {
            options.dispVer = true;
        } else {
            options.unknown.push_back(arg);
        }
    }
    return options;
}

std::string ZT_UnknownArgumentWarning(const std::string& arg) { return "Unknown command-line argument ignored: " + arg; }

void ZT_SetCommandLine(int argc, const char* const* argv) {
    Arguments().assign(argv, argv + (argc > 0 ? argc : 0));
}

const std::vector<std::string>& ZT_CommandLine() { return Arguments(); }
