/*
 * Turns argv into a list without the program's name, and such a list into one quoted text.
 */
#include "platform/CommandLine.h"

namespace vantorel::platform {

std::string CommandLineText(const std::vector<std::string>& args) {
    std::string text;
    for (const auto& arg : args) {
        if (!text.empty()) text += ' ';
        text += '"';
        text += arg;
        text += '"';
    }
    return text;
}

std::vector<std::string> ProgramArguments(int argc, const char* const* argv) {
    std::vector<std::string> args;
    // A null argv or a null entry ends the list before argc does.
    for (int i = 1; i < argc && argv && argv[i]; ++i) args.emplace_back(argv[i]);
    return args;
}

}  // namespace vantorel::platform
