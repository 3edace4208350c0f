/*
 * Builds the command that opens a file with the program and enters it, with the keys around it, in
 * the registry for .scm files. AssociateScm drives the rest: it takes the command text from
 * OpenCommand, makes keys with CreateKey and fills them through SetKeyValue, which passes its open
 * handle to WriteKeyValue. SetKeyValue does not create a missing key, so a key has to be created
 * before its values are set. Handles live within one call, and no state is kept between calls.
 */
#include "window/Association.h"

#include <vector>

#include "window/CommandFile.h"

namespace vantorel::window {

using platform::RegHandle;
using platform::RegRoot;

ProgramLocation NativeProgramLocation(std::string_view folder, std::string_view fileName) {
    ProgramLocation p;
    p.folder = std::string(folder);
    p.baseName = std::string(fileName);
    p.separator = '/';
    // The member starts as ".exe", which OpenCommand would append: with it cleared, "/opt/v" and
    // "vantorel-3.0" give "/opt/v/vantorel-3.0".
    p.extension.clear();
    return p;
}

std::string OpenCommand(const ProgramLocation& program) {
    std::string command = "\"";
    command += program.folder;
    // The empty test comes first because back() on an empty string is undefined. An empty folder
    // still gets a separator, while a root folder such as "/" gets no second one.
    if (program.folder.empty() || program.folder.back() != program.separator) command += program.separator;
    command += program.baseName;
    command += program.extension;
    // The shell puts the file's path in place of %1; the quotes keep a path with blanks together
    // as one argument.
    command += "\" \"%1\"";
    return command;
}

void CreateKey(platform::Registry& registry, std::string_view keyPath, RegRoot root) {
    RegHandle key = 0;
    long result = registry.RegCreateKeyExA(root, keyPath, platform::kKeyAllAccessMask, key);
    // The handle is closed only after a success, since a failed call gives none to close.
    if (result == platform::kRegSuccess) registry.RegCloseKey(key);
}

void SetKeyValue(platform::Registry& registry, std::string_view keyPath, std::string_view valueName,
                 std::string_view value, std::uint32_t valueType, RegRoot root) {
    RegHandle key = 0;
    long result = registry.RegOpenKeyExA(root, keyPath, platform::kKeyAllAccessMask, key);
    if (result != platform::kRegSuccess) return;   // nothing to write to
    WriteKeyValue(registry, key, valueName, valueType, value);
    registry.RegCloseKey(key);
}

long WriteKeyValue(platform::Registry& registry, RegHandle key, std::string_view valueName,
                   std::uint32_t valueType, std::string_view value) {
    std::vector<std::uint8_t> data;
    if (valueType == platform::REG_SZ) {
        // The ANSI form: the text in the 8-bit code page, then one zero byte.
        const std::string ansi = Latin1FromUtf8(value);
        data.assign(ansi.begin(), ansi.end());
        // The zero byte counts in the data's size: a four-letter text is written as five bytes.
        // Other types go out byte for byte, without conversion or terminator.
        data.push_back(0);
    } else {
        data.assign(value.begin(), value.end());
    }
    return registry.RegSetValueExA(key, valueName, valueType, data);
}

void AssociateScm(platform::Registry& registry, const ProgramLocation& program,
                  std::string_view fileDescription) {
    const std::string command = OpenCommand(program);
    const std::string exe(kRegisteredExeName);
    constexpr auto HKCU = RegRoot::HKEY_CURRENT_USER;
    constexpr auto HKCR = RegRoot::HKEY_CLASSES_ROOT;
    constexpr auto SZ = platform::REG_SZ;
    const std::string fileExts = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.scm";
    const std::string openWith = fileExts + "\\OpenWithList";
    const std::string app = "Applications\\" + exe;
    const std::string shell = app + "\\shell";
    const std::string open = shell + "\\open";
    const std::string commandKey = open + "\\command";

    CreateKey(registry, fileExts, HKCU);                                   // 1
    SetKeyValue(registry, fileExts, "Application", exe, SZ, HKCU);         // 2
    CreateKey(registry, openWith, HKCU);                                   // 3
    SetKeyValue(registry, openWith, "a", exe, SZ, HKCU);                   // 4
    // The list refers to its entries by value name, so this "a" has to match the name used in step
    // 4.
    SetKeyValue(registry, openWith, "MRUList", "a", SZ, HKCU);             // 5
    CreateKey(registry, app, HKCR);                                        // 6
    CreateKey(registry, shell, HKCR);                                      // 7
    SetKeyValue(registry, shell, "FriendlyCache", kProgramDescription, SZ, HKCR);   // 8
    CreateKey(registry, open, HKCR);                                       // 9
    CreateKey(registry, commandKey, HKCR);                                 // 10
    // An empty value name addresses the key's default value, where the shell looks for the
    // command.
    SetKeyValue(registry, commandKey, "", command, SZ, HKCR);              // 11
    CreateKey(registry, ".scm", HKCR);                                     // 12
    SetKeyValue(registry, ".scm", "", fileDescription, SZ, HKCR);          // 13
}

}  // namespace vantorel::window
