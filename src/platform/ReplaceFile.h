#pragma once
// Replacing the whole content of one of the program's own files below the user's home (the
// registry hive, the desktop entry, the MIME package, mimeapps.list).
#include <filesystem>
#include <string>
#include <string_view>

namespace vantorel::platform {

// Writes text as the whole new content of the file at target: to a temporary file of its
// own in the same folder, which then takes the file's place, so a failed write leaves the
// old file as it was. Missing folders are made. A link is written through to the file it
// names and stays a link; the file keeps its permissions (a new one gets the umask's);
// anything there that is not a regular file is left alone. On failure, error (when given)
// says what went wrong.
bool WriteReplacing(const std::filesystem::path& target, std::string_view text, std::string* error = nullptr);

}  // namespace vantorel::platform
