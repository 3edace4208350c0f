#pragma once
// The real platform services the program runs its window on: the settings store, the
// serial-port control (port n on /dev/ttyS<n-1>, VANTOREL_PORT<n> or the simulated board),
// the Qt toolkit and timer, the file look-up, the per-user registry hive and the
// application's information. The program and its end-to-end test build the window on the
// same set.
#include <string>
#include <utility>

#include "platform/AppInfo.h"
#include "platform/FileRegistry.h"
#include "platform/LocalFileLookup.h"
#include "platform/PortControl.h"
#include "platform/QtSettingsStore.h"
#include "platform/QtTimer.h"
#include "platform/QtToolkit.h"
#include "window/MainWindow.h"

namespace vantorel::window {

struct ProgramServices {
    platform::AppInfo appInfo = platform::AppInfo::Current();
    platform::QtSettingsStore settings;
    platform::PortControl MSComm1;
    platform::QtToolkit toolkit;
    platform::QtTimer timer;
    platform::LocalFileLookup fileLookup;
    platform::FileRegistry registry{platform::DefaultHivePath()};

    MainWindowDeps Deps(std::string commandLine) {
        return {settings, MSComm1, toolkit, timer, fileLookup, registry, appInfo, std::move(commandLine)};
    }
};

}  // namespace vantorel::window
