#pragma once
// Per-user settings by application, section and key; a read of a key not stored gives
// the default.
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace vantorel::platform {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual std::string GetSetting(std::string_view app, std::string_view section,
                                   std::string_view key, std::string_view defaultValue) = 0;
    virtual void SaveSetting(std::string_view app, std::string_view section,
                             std::string_view key, std::string_view value) = 0;
};

// In memory, for tests; keeps the order of writes.
class MemorySettingsStore : public SettingsStore {
public:
    std::string GetSetting(std::string_view app, std::string_view section, std::string_view key,
                           std::string_view defaultValue) override {
        auto it = values.find({std::string(app), std::string(section), std::string(key)});
        return it == values.end() ? std::string(defaultValue) : it->second;
    }
    void SaveSetting(std::string_view app, std::string_view section, std::string_view key,
                     std::string_view value) override {
        values[{std::string(app), std::string(section), std::string(key)}] = std::string(value);
        writes.emplace_back(std::string(key), std::string(value));
    }

    std::map<std::tuple<std::string, std::string, std::string>, std::string> values;
    std::vector<std::pair<std::string, std::string>> writes;   // key, value in write order
};

}  // namespace vantorel::platform
