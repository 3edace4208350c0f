/*
 * Finds the running executable and splits its resolved path into folder and file name, leaving the
 * version fields at their defaults.
 */
#include "platform/AppInfo.h"

#include <filesystem>
#include <system_error>

#include <QCoreApplication>
#include <QFileInfo>

namespace vantorel::platform {

AppInfo AppInfo::Current() {
    QString file;
    if (QCoreApplication::instance()) {
        file = QCoreApplication::applicationFilePath();
    } else {
        std::error_code ec;
        const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        // When the link can't be read, file stays empty and FromExecutable returns the defaults.
        if (!ec) file = QString::fromStdString(exe.string());
    }
    return FromExecutable(file);
}

AppInfo AppInfo::FromExecutable(const QString& file) {
    AppInfo info;
    if (file.isEmpty()) return info;
    const QFileInfo given(file);
    const QString real = given.canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist; the absolute path is then used.
    const QFileInfo fi(real.isEmpty() ? given.absoluteFilePath() : real);
    info.Path = fi.absolutePath().toStdString();
    info.EXEName = fi.fileName().toStdString();
    return info;
}

}  // namespace vantorel::platform
