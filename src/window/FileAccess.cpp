#include "window/FileAccess.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>

#include "window/CommandFile.h"

namespace vantorel::window {

int FileErrorCode(int err) {
    switch (err) {
    case ENOENT:
        return kErrFileNotFound;
    case ENOTDIR:
        return kErrPathNotFound;
    case ENAMETOOLONG:
    case EINVAL:
        return kErrBadFileName;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return kErrDiskFull;
    case EIO:
        return kErrDeviceIo;
    default:   // EACCES, EPERM, EROFS, EISDIR, EBUSY, ETXTBSY, ELOOP ...
        return kErrPathFileAccess;
    }
}

namespace {

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// The folder part of a path as the system resolves it ("." for a bare name).
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Why a file could not be created at path: a folder of the path missing or no folder, or
// else a folder that takes no new file.
int CreateErrorCode(const std::string& path) {
    struct stat st {};
    if (::stat(FolderOf(path).c_str(), &st) != 0) return FileErrorCode(errno);
    if (!S_ISDIR(st.st_mode)) return kErrPathNotFound;
    return kErrPathFileAccess;
}

// Writes all of bytes on the descriptor and makes sure they reach the disk: 0, or the
// errno of the failure. Written on the descriptor itself: each failure then has its own
// errno, and a short write never passes for a whole one.
int WriteAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            return errno ? errno : EIO;
        }
        done += static_cast<std::size_t>(put);
    }
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) return errno;
    return 0;
}

// The existing file at path written over in place: for a file that may be written where
// no new file can take its place.
int WriteInPlace(const std::string& path, std::string_view bytes) {
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) return FileErrorCode(errno);
    if (const int err = WriteAll(fd.get(), bytes)) return FileErrorCode(err);
    return 0;
}

}  // namespace

std::string FileNameForDisplay(std::string_view name) {
    const QByteArray bytes(name.data(), static_cast<qsizetype>(name.size()));
    const QString decoded = QFile::decodeName(bytes);
    if (QFile::encodeName(decoded) == bytes) return decoded.toStdString();
    // Valid UTF-8 sequences stay as they are; every other byte is taken as Latin-1.
    std::string out;
    std::size_t i = 0;
    while (i < name.size()) {
        const auto b = static_cast<unsigned char>(name[i]);
        std::size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        if (len > 1) {
            const QByteArray piece(name.data() + i, static_cast<qsizetype>(std::min(len, name.size() - i)));
            if (static_cast<std::size_t>(piece.size()) != len || QFile::encodeName(QFile::decodeName(piece)) != piece) len = 0;
        }
        if (len == 0) {
            out += Utf8FromLatin1(name.substr(i, 1));
            ++i;
        } else {
            out.append(name.substr(i, len));
            i += len;
        }
    }
    return out;
}

int ReadWholeFile(const std::string& path, std::string& bytes, bool* truncated) {
    bytes.clear();
    if (truncated) *truncated = false;
    if (path.empty()) return kErrFileNotFound;
    if (path.find('\0') != std::string::npos) return kErrBadFileName;
    // A folder missing on the way is "not found" for a file that is to be read.
    auto openError = [](int err) { return err == ENOTDIR ? kErrFileNotFound : FileErrorCode(err); };
    // Only a regular file is opened at all: a path that names a pipe or a serial device
    // (a command line can name anything) would block the program, or open the device and
    // move its lines. Opening without waiting and without taking a terminal covers a file
    // that is swapped for such a thing between the look and the open.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return openError(errno);
    if (!S_ISREG(st.st_mode)) return kErrPathFileAccess;
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) return openError(errno);
    if (::fstat(fd.get(), &st) != 0) return FileErrorCode(errno);
    if (!S_ISREG(st.st_mode)) return kErrPathFileAccess;
    if (st.st_size > 0) bytes.reserve(std::min<std::size_t>(static_cast<std::size_t>(st.st_size), kMaxReadBytes));
    char buffer[65536];
    for (;;) {
        // One byte beyond the bound tells whether the file goes on.
        const std::size_t room = kMaxReadBytes + 1 - bytes.size();
        ssize_t got = ::read(fd.get(), buffer, std::min(sizeof buffer, room));
        if (got < 0) {
            if (errno == EINTR) continue;
            return FileErrorCode(errno);
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
        if (bytes.size() > kMaxReadBytes) {
            bytes.resize(kMaxReadBytes);
            if (truncated) *truncated = true;
            break;
        }
    }
    return 0;
}

int WriteFileReplacing(const std::string& path, std::string_view bytes) {
    if (path.empty()) return kErrBadFileName;
    if (path.find('\0') != std::string::npos) return kErrBadFileName;
    if (path.back() == '/') return kErrPathFileAccess;

    // An existing target that is not a regular file (a folder, a pipe, a device) is not
    // replaced, nor one that this user may not write.
    struct stat target {};
    if (::stat(path.c_str(), &target) == 0) {
        if (!S_ISREG(target.st_mode)) return kErrPathFileAccess;
        if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return FileErrorCode(errno);
    }

    // Qt names files by text: a path whose bytes do not come back from it unchanged would
    // write some other file.
    const QByteArray encoded(path.data(), static_cast<qsizetype>(path.size()));
    const QString name = QFile::decodeName(encoded);
    if (QFile::encodeName(name) != encoded) return kErrBadFileName;
    QSaveFile file(name);
    // A folder that takes no new file (one the user may not write) still lets a file in it
    // be written that the user may write.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return CreateErrorCode(path);
    if (const int err = WriteAll(file.handle(), bytes)) {
        file.cancelWriting();
        return FileErrorCode(err);
    }
    errno = 0;
    if (!file.commit()) {
        const int err = errno;
        // In a sticky folder (as /tmp) only a file's owner may replace it: another user's
        // file that this user may write is written in place instead.
        if ((err == EPERM || err == EACCES) && S_ISREG(target.st_mode) &&
            ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0)
            return WriteInPlace(path, bytes);
        return err ? FileErrorCode(err) : kErrPathFileAccess;
    }
    return 0;
}

}  // namespace vantorel::window
