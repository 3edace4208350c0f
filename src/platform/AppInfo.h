#pragma once
// What the program knows about itself: its version, where its executable lies and the
// file description of its version block.
#include <string>

#include <QString>

namespace vantorel::platform {

struct AppInfo {
    int Major = 3;
    int Minor = 0;
    int Revision = 0;
    std::string Path;      // the executable's real folder (links resolved)
    std::string EXEName;   // the executable's file name; on Linux a dot in it is part of
                           // the name, not an extension ("vantorel-3.0")
    std::string FileDescription = "Vantorel and Explorer";

    // The running program's values (the executable's folder and name from the
    // application object, or from the system when there is none yet).
    static AppInfo Current();
    // The values for the executable at file: a link is followed to the file it names, so
    // folder and name are those of the real file. A file that does not exist gives its
    // absolute folder and name as given.
    static AppInfo FromExecutable(const QString& file);
};

}  // namespace vantorel::platform
