#include "platform/LocalFileLookup.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include <QString>

namespace vantorel::platform {

namespace {

bool SameEntry(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

std::string NameAsStored(int folderFd, const std::string& asked, const struct stat& entry) {
    const int fd = ::dup(folderFd);
    if (fd < 0) return {};
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return {};
    }
    ::rewinddir(dir);
    // One pass: the name asked for wins when the folder holds it; entries whose inode
    // number matches are kept to be made sure of afterwards.
    std::vector<std::string> candidates, others;
    bool exact = false;
    while (const dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        if (asked == e->d_name) {
            exact = true;
            break;
        }
        (e->d_ino == entry.st_ino ? candidates : others).emplace_back(e->d_name);
    }
    ::closedir(dir);
    if (exact) return asked;
    // Of several names for the one file (hard links), the one that differs from the name
    // asked for in letter case only is the one the file system took it for.
    const QString askedText = QString::fromUtf8(asked.data(), static_cast<qsizetype>(asked.size()));
    auto find = [&](const std::vector<std::string>& names) -> std::string {
        std::string any;
        for (const std::string& name : names) {
            struct stat st {};
            if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !SameEntry(st, entry)) continue;
            if (QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).compare(askedText, Qt::CaseInsensitive) == 0)
                return name;
            if (any.empty()) any = name;
        }
        return any;
    };
    std::string found = find(candidates);
    // Some file systems list other inode numbers than stat gives: then every entry is asked.
    if (found.empty()) found = find(others);
    return found;
}

std::string LocalFileLookup::FindOrdinaryFile(const std::string& path) {
    // The system would stop reading a path at a NUL and look up a shorter one.
    if (path.empty() || path.find('\0') != std::string::npos) return {};
    const std::filesystem::path p(path);
    const std::string name = p.filename().string();
    if (name.empty() || name == "." || name == "..") return {};
    struct stat file {}, entry {};
    if (::stat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return {};
    if (::lstat(path.c_str(), &entry) != 0) return {};
    const std::string folder = p.has_parent_path() ? p.parent_path().string() : std::string(".");
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that may be passed through but not listed: the name asked for is all there is.
    if (folderFd < 0) return name;
    std::string stored = NameAsStored(folderFd, name, entry);
    ::close(folderFd);
    return stored;
}

}  // namespace vantorel::platform
