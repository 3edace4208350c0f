#include "platform/LocalFileLookup.h"

#include <filesystem>
#include <system_error>

namespace vantorel::platform {

std::string LocalFileLookup::FindOrdinaryFile(const std::string& path) {
    if (path.empty()) return {};
    const std::filesystem::path p(path);
    const std::string name = p.filename().string();
    if (name.empty() || name.front() == '.') return {};
    std::error_code ec;
    if (!std::filesystem::is_regular_file(p, ec) || ec) return {};
    return name;
}

}  // namespace vantorel::platform
