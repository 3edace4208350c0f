#pragma once
// The existence test the file commands use: a look-up of a path among ordinary files
// (not folders, pipes or devices) that gives the name found without its folder.
#include <string>

namespace vantorel::platform {

class FileLookup {
public:
    virtual ~FileLookup() = default;
    // The name of the ordinary file at path as the file system holds it, or "" if none.
    virtual std::string FindOrdinaryFile(const std::string& path) = 0;
};

}  // namespace vantorel::platform
