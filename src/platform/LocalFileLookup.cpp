#include "platform/LocalFileLookup.h"

#include <filesystem>
#include <system_error>

namespace vantorel::platform {

std::string LocalFileLookup::FindOrdinaryFile(const std::string& path) {
    // The system would stop reading a path at a NUL and look up a shorter one.
    if (path.empty() || path.find('\0') != std::string::npos) return {};
    const std::filesystem::path p(path);
    const std::string name = p.filename().string();
    if (name.empty() || name.front() == '.') return {};
    std::error_code ec;
    if (!std::filesystem::is_regular_file(p, ec) || ec) return {};
    return name;
}

}  // namespace vantorel::platform
