#pragma once
// Per-user settings in an INI file: <config folder>/<app>/<app>.ini, one group per
// section; groups the program does not use stay as they are. The config folder is the
// user's (XDG_CONFIG_HOME, normally ~/.config) unless another is given. A settings path
// that names anything but a regular file (a named pipe, a device, a folder) is neither
// read nor written: reads give their defaults and writes do nothing, so a pipe cannot
// hold the program up.
#include <string>
#include <string_view>

#include <QString>

#include "platform/SettingsStore.h"

namespace vantorel::platform {

// Whether a settings file may be opened: it is a regular file (a link is followed), or
// there is nothing at its path yet. Whatever else reads the file asks this first.
bool UsableSettingsFile(const QString& path);

class QtSettingsStore : public SettingsStore {
public:
    QtSettingsStore() = default;
    explicit QtSettingsStore(QString configFolder) : folder_(std::move(configFolder)) {}

    std::string GetSetting(std::string_view app, std::string_view section, std::string_view key,
                           std::string_view defaultValue) override;
    void SaveSetting(std::string_view app, std::string_view section, std::string_view key,
                     std::string_view value) override;
    // One read and one rewrite of the file for all of texts.
    void SaveSettings(std::string_view app, std::string_view section, const SettingTexts& texts) override;

    // The file that holds the settings of app.
    QString FilePath(std::string_view app) const;

private:
    QString folder_;
};

}  // namespace vantorel::platform
