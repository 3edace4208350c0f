#pragma once
// The file look-up on the local file system: finds ordinary files only. Folders, device
// nodes, sockets and pipes are not found. A dot file is an ordinary file on Linux and is
// found. The name found is the one the folder holds, which on a file system that ignores
// letter case (FAT, exFAT, a CIFS share) may differ from the name asked for.
#include <string>
#include <sys/stat.h>

#include "platform/FileLookup.h"

namespace vantorel::platform {

class LocalFileLookup : public FileLookup {
public:
    std::string FindOrdinaryFile(const std::string& path) override;
};

// The name under which the open folder folderFd holds the entry whose own identity
// (lstat: device and inode) is entry: asked itself when the folder holds that name, else
// the name of the entry with that identity; "" when there is none.
std::string NameAsStored(int folderFd, const std::string& asked, const struct stat& entry);

}  // namespace vantorel::platform
