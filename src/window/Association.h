#pragma once
// Registering the program as the one that opens Serial Command Files (.scm): the open
// command, and the thirteen key and value writes over the registry seam. No result of a
// registry call is looked at: a key that cannot be written just leaves its writes undone.
// Standard C++ only.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Registry.h"

namespace vantorel::window {

// The name the registration gives the program, whatever its file is really called.
inline constexpr std::string_view kRegisteredExeName = "Pelmaris.exe";
inline constexpr std::string_view kProgramDescription = "Vantorel and Explorer";
inline constexpr std::string_view kAssociateDoneMessage = "Associate Serial Command File (.scm) OK.";

// Where the program is, as the open command names it.
struct ProgramLocation {
    std::string folder;        // the executable's folder
    std::string baseName;      // its name without extension
    char separator = '\\';     // the folder separator of the system
    std::string extension = ".exe";   // what follows the base name in the file's name
};

// The program as it runs on this system: on Linux its real folder and its whole file
// name (a dot in it is part of the name: "vantorel-3.0"), with "/" as separator and no
// extension added.
ProgramLocation NativeProgramLocation(std::string_view folder, std::string_view fileName);

// A double quote, the folder, a separator unless the folder ends with one, the name and
// extension, a double quote, one blank, and "%1" between double quotes.
std::string OpenCommand(const ProgramLocation& program);

// Creates (or opens) the key under root and closes it again.
void CreateKey(platform::Registry& registry, std::string_view keyPath, platform::RegRoot root);
// Opens the existing key, writes the one value and closes the key.
void SetKeyValue(platform::Registry& registry, std::string_view keyPath, std::string_view valueName,
                 std::string_view value, std::uint32_t valueType, platform::RegRoot root);
// For the string type: the text followed by one zero byte.
long WriteKeyValue(platform::Registry& registry, platform::RegHandle key, std::string_view valueName,
                   std::uint32_t valueType, std::string_view value);

// The thirteen steps, strictly in order.
void AssociateScm(platform::Registry& registry, const ProgramLocation& program,
                  std::string_view fileDescription = kProgramDescription);

}  // namespace vantorel::window
