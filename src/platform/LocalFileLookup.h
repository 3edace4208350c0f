#pragma once
// The file look-up on the local file system: finds ordinary files only. Folders, device
// nodes, sockets and pipes are not found, nor hidden files (a name beginning with '.').
#include <string>

#include "platform/FileLookup.h"

namespace vantorel::platform {

class LocalFileLookup : public FileLookup {
public:
    std::string FindOrdinaryFile(const std::string& path) override;
};

}  // namespace vantorel::platform
