#pragma once
// Reading and writing whole files for the file commands: the Serial Command File and the
// exported bitmap. Paths are the file system's own bytes; results are 0 or an error code
// of CommandFile.h.
#include <cstddef>
#include <string>
#include <string_view>

namespace vantorel::window {

// How much of a file the reader takes at most. A command file's 19 lines must fit in it;
// lines after the 19th are never needed, so a larger file is fine as long as they do.
inline constexpr std::size_t kMaxReadBytes = 64u << 20;

// Reads the file, at most kMaxReadBytes of it; truncated tells whether more was there.
// Returns 0 or an error code (53 not found, 75 not readable or not a regular file: a
// folder, a pipe or a device is never opened).
int ReadWholeFile(const std::string& path, std::string& bytes, bool* truncated = nullptr);

// Writes bytes as the whole new content of the file at path. The bytes go to a temporary
// file in the same folder, which takes the place of the old file only once everything is
// written, so a failed save leaves the old file as it was; where the folder cannot take a
// new file, or the new file cannot take the old one's place (another user's file in a sticky
// folder), an existing file that may be written is written in place. A link to a file is
// written through (the link stays), the file keeps its permissions. A file that may not be
// written, a folder, a pipe or a device is left alone with 75.
int WriteFileReplacing(const std::string& path, std::string_view bytes);

// A file name or path, as bytes of the file system, as text (UTF-8) for a message: what
// QFile::decodeName makes of it, as file dialogs show it; a byte that is no part of UTF-8
// (a name made under a Latin-1 system) shows as its Latin-1 character, not as U+FFFD.
std::string FileNameForDisplay(std::string_view name);

// The code for an errno value of a failed file operation.
int FileErrorCode(int err);

}  // namespace vantorel::window
