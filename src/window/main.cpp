// The program vantorel: the main window on the real platform services.
#include <QApplication>

#include "platform/AppInfo.h"
#include "platform/CommandLine.h"
#include "platform/FileRegistry.h"
#include "platform/LocalFileLookup.h"
#include "platform/PortControl.h"
#include "platform/QtSettingsStore.h"
#include "platform/QtTimer.h"
#include "platform/QtToolkit.h"
#include "window/MainWindow.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantorel"));

    using namespace vantorel;
    const std::string commandLine = platform::CommandLineText(platform::ProgramArguments(argc, argv));
    const platform::AppInfo appInfo = platform::AppInfo::Current();
    platform::QtSettingsStore settings;
    platform::PortControl MSComm1;
    platform::QtToolkit toolkit;
    platform::QtTimer timer;
    platform::LocalFileLookup fileLookup;
    platform::FileRegistry registry(platform::DefaultHivePath());

    window::MainWindow fo({settings, MSComm1, toolkit, timer, fileLookup, registry, appInfo, commandLine});
    toolkit.setParent(&fo);
    fo.show();
    return QApplication::exec();
}
