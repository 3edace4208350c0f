#pragma once
// Per-user settings by application, section and key; a read of a key not stored gives
// the default.
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace vantorel::platform {

// Keys and their texts, in the order they are written.
using SettingTexts = std::vector<std::pair<std::string, std::string>>;

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual std::string GetSetting(std::string_view app, std::string_view section,
                                   std::string_view key, std::string_view defaultValue) = 0;
    virtual void SaveSetting(std::string_view app, std::string_view section,
                             std::string_view key, std::string_view value) = 0;
    // Several keys of one section in one pass over the store, in the order given.
    virtual void SaveSettings(std::string_view app, std::string_view section, const SettingTexts& texts) {
        for (const auto& [key, value] : texts) SaveSetting(app, section, key, value);
    }
};

// In memory, for tests; keeps the order of writes and counts the passes that wrote them.
class MemorySettingsStore : public SettingsStore {
public:
    std::string GetSetting(std::string_view app, std::string_view section, std::string_view key,
                           std::string_view defaultValue) override {
        auto it = values.find({std::string(app), std::string(section), std::string(key)});
        return it == values.end() ? std::string(defaultValue) : it->second;
    }
    void SaveSetting(std::string_view app, std::string_view section, std::string_view key,
                     std::string_view value) override {
        SaveSettings(app, section, {{std::string(key), std::string(value)}});
    }
    void SaveSettings(std::string_view app, std::string_view section, const SettingTexts& texts) override {
        ++passes;
        for (const auto& [key, value] : texts) {
            values[{std::string(app), std::string(section), key}] = value;
            writes.emplace_back(key, value);
        }
    }

    std::map<std::tuple<std::string, std::string, std::string>, std::string> values;
    SettingTexts writes;   // key, value in write order
    int passes = 0;        // calls that wrote
};

}  // namespace vantorel::platform
