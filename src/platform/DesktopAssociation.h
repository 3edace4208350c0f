#pragma once
// The desktop's own way of opening .scm files with the program, for the current user only:
// an XDG desktop entry, a MIME type for *.scm (a kind of text/plain) and the
// default-application entry. Nothing is written outside the user's data and config folders.
//
// Standard C++ only.
#include <string>
#include <string_view>

namespace vantorel::platform {

inline constexpr std::string_view kScmMimeType = "application/x-vantorel-scm";
inline constexpr std::string_view kDesktopFileName = "vantorel.desktop";

struct DesktopPaths {
    std::string dataHome;     // $XDG_DATA_HOME, else ~/.local/share
    std::string configHome;   // $XDG_CONFIG_HOME, else ~/.config
};

// From the environment; relative XDG values are ignored, as the base-directory rules say.
DesktopPaths DesktopPathsFromEnvironment();

// The Exec line's command for the executable: its path quoted and escaped by the desktop
// entry rules, then %f, which the desktop replaces with the file's path.
std::string DesktopExecLine(std::string_view executablePath);

// Sets the default application for kScmMimeType in a mimeapps.list text, keeping every
// other line; also lists it first under [Added Associations].
std::string MergeMimeAppsList(std::string_view existing);

// Writes:
//   <dataHome>/applications/vantorel.desktop
//   <dataHome>/mime/packages/vantorel-scm.xml
//   <configHome>/mimeapps.list (merged)
// and, when runTools is set, refreshes the user's MIME and desktop databases with
// update-mime-database / update-desktop-database if they are installed (their failure is
// no failure of the association). Returns false, with a reason, when a file could not be
// written. Each file goes through a temporary file of its own; a link is written through
// to its file, and a path that holds anything but a regular file (a pipe, a folder) is
// neither read nor replaced.
bool RegisterScmWithDesktop(const DesktopPaths& paths, std::string_view executablePath,
                            bool runTools, std::string* error = nullptr);

}  // namespace vantorel::platform
