#pragma once
// What the program knows about itself: its version, where its executable lies and the
// file description of its version block.
#include <string>

namespace vantorel::platform {

struct AppInfo {
    int Major = 3;
    int Minor = 0;
    int Revision = 0;
    std::string Path;      // the executable's folder
    std::string EXEName;   // the executable's name without extension
    std::string FileDescription = "Vantorel and Explorer";

    // The running program's values (the executable's folder and name from the
    // application object, or from the system when there is none yet).
    static AppInfo Current();
};

}  // namespace vantorel::platform
