#pragma once
// The main window on test services: the scripted toolkit, settings in memory, a timer
// that ticks only when told, and the serial-port control with port 1 on the simulated
// board. Every other port number maps to a device path that does not exist, so no test
// ever reaches a real serial device.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QtGlobal>
#include <gtest/gtest.h>

#include "platform/AppInfo.h"
#include "platform/PortControl.h"
#include "platform/SettingsStore.h"
#include "platform/Timer.h"
#include "support/ScriptedToolkit.h"
#include "sequences/Numbers.h"
#include "testboard/TestBoard.h"
#include "window/ResetTime.h"
#include "window/ResultBox.h"
#include "window/MainWindow.h"
#include "window/ProgramLook.h"
#include "window/StatusBar.h"

namespace vantorel::window::testing {

inline QApplication& TestApp() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "window_tests";
    static char* argv[] = {name, nullptr};
    // Made once and never destroyed: tearing Qt down among the exit handlers, after some of
    // its own statics are gone, crashes.
    static QApplication* app = [] {
        auto* made = new QApplication(argc, argv);
        ApplyProgramLook(*made);   // the program's style and font
        return made;
    }();
    return *app;
}

// A file look-up over a set of names, and a registry that takes every call.
class FakeFileLookup : public platform::FileLookup {
public:
    std::string FindOrdinaryFile(const std::string& path) override {
        auto it = files.find(path);
        return it == files.end() ? std::string() : it->second;
    }
    std::map<std::string, std::string> files;   // path -> name found
};

class NullRegistry : public platform::Registry {
public:
    long RegCreateKeyExA(platform::RegRoot, std::string_view, std::uint32_t, platform::RegHandle& r) override {
        r = 1;
        return 0;
    }
    long RegOpenKeyExA(platform::RegRoot, std::string_view, std::uint32_t, platform::RegHandle& r) override {
        r = 1;
        return 0;
    }
    long RegSetValueExA(platform::RegHandle, std::string_view, std::uint32_t,
                        const std::vector<std::uint8_t>&) override {
        return 0;
    }
    long RegCloseKey(platform::RegHandle) override { return 0; }
};

class WindowTest : public ::testing::Test {
protected:
    WindowTest() { TestApp(); }

    // Stored settings before start-up: store("Port", "3").
    void store(const std::string& key, const std::string& value) {
        settings.values[{"Korvane", "Setup", key}] = value;
    }
    // Builds the window; its start-up runs.
    MainWindow& start(std::string commandLine = {}) {
        window = std::make_unique<MainWindow>(MainWindowDeps{settings, port, toolkit, timer, fileLookup, registry,
                                                             appInfo, std::move(commandLine)});
        return *window;
    }
    MainWindow& w() { return *window; }
    testboard::TestBoard& board() { return port.testBoard(); }
    std::string panel(int i) { return w().Status->PanelText(i); }
    bool panelEnabled(int i) { return w().Status->PanelEnabled(i); }
    // The text stored under a key ("" when none).
    std::string stored(const std::string& key) {
        auto it = settings.values.find({"Korvane", "Setup", key});
        return it == settings.values.end() ? std::string() : it->second;
    }
    // Where a keyboard's keys go once the focus was put in a command box: the widget that
    // holds the focus (for an editable box the box itself, which hands the keys on to its
    // line edit). Shows the window the first time, since only an active window has a focus.
    QWidget* keyboardFocusIn(QComboBox* box) {
        if (!w().isActiveWindow()) {
            w().show();
            w().activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&w()));
        }
        box->setFocus(Qt::OtherFocusReason);
        QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(focus, box) << (focus ? focus->metaObject()->className() : "no focus");
        return focus ? focus : box;
    }
    std::string decimalPoint() { return QLocale::system().decimalPoint().toStdString(); }
    std::string caption() { return w().windowTitle().toStdString(); }

    std::map<std::string, std::string> env{{"VANTOREL_PORT1", "testboard"}};
    platform::MemorySettingsStore settings;
    platform::PortControl port{[this](const std::string& name) -> std::optional<std::string> {
        auto it = env.find(name);
        if (it != env.end()) return it->second;
        return std::string("/nonexistent/ttyX");   // never a real device
    }};
    testsupport::ScriptedToolkit toolkit;
    platform::ManualTimer timer;
    FakeFileLookup fileLookup;
    NullRegistry registry;
    platform::AppInfo appInfo;
    std::unique_ptr<MainWindow> window;
};

}  // namespace vantorel::window::testing
