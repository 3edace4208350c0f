#pragma once
// The real platform services the program runs its window on: the settings store, the
// serial-port control (port n on the device VANTOREL_PORT<n> names, else the one the
// settings file's `Ports` group names under n, else /dev/ttyS<n-1>; or the simulated board),
// the Qt toolkit and timer, the file look-up, the per-user registry hive and the
// application's information. The program and its end-to-end test build the window on the
// same set.
#include <optional>
#include <string>
#include <string_view>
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

// The settings file's group that maps port numbers to devices: 1=/dev/serial/by-id/...
inline constexpr std::string_view kPortsSection = "Ports";

struct ProgramServices {
    platform::AppInfo appInfo = platform::AppInfo::Current();
    platform::QtSettingsStore settings;
    // Read at each open, so an edited settings file counts from the next power-on.
    platform::PortControl MSComm1{platform::PortControl::SystemEnvironment(),
                                  [this](int port) -> std::optional<std::string> {
                                      return settings.GetSetting(kSettingsApp, kPortsSection, std::to_string(port), "");
                                  }};
    platform::QtToolkit toolkit;
    platform::QtTimer timer;
    platform::LocalFileLookup fileLookup;
    platform::FileRegistry registry{platform::DefaultHivePath()};

    MainWindowDeps Deps(std::string commandLine) {
        return {settings, MSComm1, toolkit, timer, fileLookup, registry, appInfo, std::move(commandLine)};
    }
};

}  // namespace vantorel::window
