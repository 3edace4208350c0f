#include "platform/QtSettingsStore.h"

#include <cerrno>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

namespace vantorel::platform {

namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Section and key names become one group and one key; a '/' or '\' inside would make
// QSettings open nested groups, so they are kept as ordinary characters.
QString Name(std::string_view text) {
    QString s = FromUtf8(text);
    s.replace(QLatin1Char('/'), QLatin1Char('_'));
    s.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return s;
}

}  // namespace

bool UsableSettingsFile(const QString& path) {
    // A named pipe would block the open, a device could be read without end, and a folder
    // is nothing QSettings can use.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) return S_ISREG(st.st_mode);
    return errno == ENOENT;
}

QString QtSettingsStore::FilePath(std::string_view app) const {
    const QString folder =
        folder_.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) : folder_;
    const QString name = Name(app);
    return QDir(folder).filePath(name + QLatin1Char('/') + name + QStringLiteral(".ini"));
}

std::string QtSettingsStore::GetSetting(std::string_view app, std::string_view section,
                                        std::string_view key, std::string_view defaultValue) {
    const QString file = FilePath(app);
    if (!UsableSettingsFile(file)) return std::string(defaultValue);
    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup(Name(section));
    const QVariant value = settings.value(Name(key));
    if (!value.isValid()) return std::string(defaultValue);
    // A text edited by hand to hold a comma reads back as a list; it is one text here.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", ")).toStdString();
    return value.toString().toStdString();
}

void QtSettingsStore::SaveSetting(std::string_view app, std::string_view section, std::string_view key,
                                  std::string_view value) {
    SaveSettings(app, section, {{std::string(key), std::string(value)}});
}

void QtSettingsStore::SaveSettings(std::string_view app, std::string_view section, const SettingTexts& texts) {
    const QString file = FilePath(app);
    if (!UsableSettingsFile(file)) return;
    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup(Name(section));
    for (const auto& [key, value] : texts) settings.setValue(Name(key), FromUtf8(value));
    settings.endGroup();
    settings.sync();   // a store that cannot be written keeps the old texts; nothing more
}

}  // namespace vantorel::platform
