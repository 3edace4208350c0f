#pragma once
// The program's command line as one text, the form the .scm association starts it with:
// every argument between double quotes, joined by one blank ("" when there are none).
#include <string>
#include <vector>

namespace vantorel::platform {

std::string CommandLineText(const std::vector<std::string>& args);

// The arguments after the program's own name.
std::vector<std::string> ProgramArguments(int argc, const char* const* argv);

}  // namespace vantorel::platform
