#include "platform/AppInfo.h"

#include <filesystem>
#include <system_error>

#include <QCoreApplication>
#include <QFileInfo>

namespace vantorel::platform {

AppInfo AppInfo::Current() {
    AppInfo info;
    QString file;
    if (QCoreApplication::instance()) {
        file = QCoreApplication::applicationFilePath();
    } else {
        std::error_code ec;
        const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec) file = QString::fromStdString(exe.string());
    }
    if (!file.isEmpty()) {
        const QFileInfo fi(file);
        info.Path = fi.absolutePath().toStdString();
        info.EXEName = fi.completeBaseName().toStdString();
    }
    return info;
}

}  // namespace vantorel::platform
