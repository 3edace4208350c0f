/*
 * Swaps in new file content by filling a temporary sibling and renaming it over the destination.
 * Links are resolved first, because a rename onto a link would replace the link itself. Every
 * failure after the temporary exists removes it before returning false.
 */
#include "platform/ReplaceFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace vantorel::platform {

namespace fs = std::filesystem;

namespace {

// The file a path names once its links are followed; the path itself when it is no link.
fs::path LinkTarget(fs::path path) {
    std::error_code ec;
    // The cap of 40 ends a cycle of links; a dangling link yields its missing target, which the
    // caller then creates.
    for (int depth = 0; depth < 40 && fs::is_symlink(fs::symlink_status(path, ec)); ++depth) {
        const fs::path target = fs::read_symlink(path, ec);
        if (ec) break;
        // A relative target counts from the link's own folder: /a/b pointing to c gives /a/c.
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

}  // namespace

bool WriteReplacing(const fs::path& target, std::string_view text, std::string* error) {
    std::error_code ec;
    const fs::path file = LinkTarget(target);
    const fs::file_status status = fs::status(file, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        if (error) *error = target.string() + " is not a regular file";
        return false;
    }
    // An error here is not checked, since mkostemp then fails in the missing folder.
    fs::create_directories(file.parent_path(), ec);
    std::string temp = (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = "cannot write in " + file.parent_path().string();
        return false;
    }
    // The permissions of the file replaced, or those a new file gets under the umask.
    mode_t mode = static_cast<mode_t>(status.permissions()) & 07777;
    if (!fs::exists(status)) {
        // umask can only be read by setting it, so it is put back at once; 022 gives 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool written = ::fchmod(fd, mode) == 0;
    // write may take only part of the text, so done advances by what was accepted.
    for (std::size_t done = 0; written && done < text.size();) {
        const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        written = put > 0;
        if (written) done += static_cast<std::size_t>(put);
    }
    // close comes first so that the descriptor is released even after a failed write.
    written = ::close(fd) == 0 && written;
    if (!written) {
        fs::remove(temp, ec);
        if (error) *error = "cannot write " + temp;
        return false;
    }
    fs::rename(temp, file, ec);
    if (ec) {
        fs::remove(temp, ec);
        if (error) *error = "cannot replace " + file.string();
        return false;
    }
    return true;
}

}  // namespace vantorel::platform
