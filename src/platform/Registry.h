#pragma once
// The registry calls the file association makes: create or open a key, set a value,
// close. Results are the system's error numbers (0 = success); the association ignores
// them. FileRegistry keeps a per-user hive on Linux; tests use a recording fake.
#include <cstdint>
#include <string_view>
#include <vector>

namespace vantorel::platform {

enum class RegRoot : std::uint32_t {
    HKEY_CLASSES_ROOT = 0x80000000u,
    HKEY_CURRENT_USER = 0x80000001u,
};

using RegHandle = std::uint64_t;

inline constexpr long kRegSuccess = 0;
inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t kKeyAllAccessMask = 0x3F;

class Registry {
public:
    virtual ~Registry() = default;
    virtual long RegCreateKeyExA(RegRoot root, std::string_view subKey, std::uint32_t samDesired,
                                 RegHandle& result) = 0;
    virtual long RegOpenKeyExA(RegRoot root, std::string_view subKey, std::uint32_t samDesired,
                               RegHandle& result) = 0;
    virtual long RegSetValueExA(RegHandle key, std::string_view valueName, std::uint32_t type,
                                const std::vector<std::uint8_t>& data) = 0;
    virtual long RegCloseKey(RegHandle key) = 0;
};

}  // namespace vantorel::platform
