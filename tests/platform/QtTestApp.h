#pragma once
// The one QApplication of the platform test program, made on first use and kept until the
// process ends. Without a display the tests draw on the offscreen platform.
#include <QApplication>
#include <QtGlobal>

namespace vantorel::platform::testing {

inline QApplication& TestApp() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "platform_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: tearing a QApplication down from the exit handlers, after Qt's own
    // statics are gone, crashes in the input-device clean-up. The process ends with it.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace vantorel::platform::testing
