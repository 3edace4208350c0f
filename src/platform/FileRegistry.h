#pragma once
// A per-user registry hive kept in one text file in the format of a registry export
// ("REGEDIT4", 8-bit text): [ROOT\key\path] sections with "name"="value" lines, @ for a
// key's default value. Keys and value names compare without regard to letter case and
// keep the case they were created with. Every change is written to the file at once
// (through a temporary file renamed over it), so nothing is lost when the program ends.
//
// Standard C++ only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Registry.h"

namespace vantorel::platform {

// The system's error numbers the hive returns.
inline constexpr long kRegErrorFileNotFound = 2;
inline constexpr long kRegErrorAccessDenied = 5;
inline constexpr long kRegErrorInvalidHandle = 6;
inline constexpr long kRegErrorBadPathname = 161;

inline constexpr std::uint32_t kKeySetValue = 0x2;

class FileRegistry : public Registry {
public:
    // The hive file; it is read when the object is made (a missing file is an empty hive).
    explicit FileRegistry(std::string hivePath);

    long RegCreateKeyExA(RegRoot root, std::string_view subKey, std::uint32_t samDesired,
                         RegHandle& result) override;
    long RegOpenKeyExA(RegRoot root, std::string_view subKey, std::uint32_t samDesired,
                       RegHandle& result) override;
    long RegSetValueExA(RegHandle key, std::string_view valueName, std::uint32_t type,
                        const std::vector<std::uint8_t>& data) override;
    long RegCloseKey(RegHandle key) override;

    // For the tests and the association: a value as stored, if the key and value exist.
    bool QueryValue(RegRoot root, std::string_view subKey, std::string_view valueName,
                    std::uint32_t& type, std::vector<std::uint8_t>& data) const;
    bool KeyExists(RegRoot root, std::string_view subKey) const;
    const std::string& hivePath() const { return path_; }

    // The file's text for the current content.
    std::string Export() const;
    // Reads an export's text into an empty hive; lines it does not understand are passed over.
    void Import(std::string_view text);

private:
    struct Value {
        std::string name;
        std::uint32_t type = REG_SZ;
        std::vector<std::uint8_t> data;
    };
    struct Key {
        std::string name;                       // as created
        std::map<std::string, Key> children;    // by lower-case name
        std::vector<Value> values;              // in the order first set
    };
    struct OpenKey {
        RegRoot root;
        std::vector<std::string> path;          // lower-case segments
        std::uint32_t access;
    };

    static bool SplitPath(std::string_view subKey, std::vector<std::string>& segments);
    Key* Find(RegRoot root, const std::vector<std::string>& segments);
    const Key* Find(RegRoot root, const std::vector<std::string>& segments) const;
    Key& RootKey(RegRoot root);
    bool Save() const;

    std::string path_;
    std::map<std::uint32_t, Key> roots_;
    std::map<RegHandle, OpenKey> handles_;
    RegHandle nextHandle_ = 0x100;
};

// The hive of the current user: $XDG_DATA_HOME/vantorel/registry.reg, or
// ~/.local/share/vantorel/registry.reg when XDG_DATA_HOME is not set.
std::string DefaultHivePath();

}  // namespace vantorel::platform
