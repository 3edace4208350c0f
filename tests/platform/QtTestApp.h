#pragma once
// The one QApplication of the platform test program, made on first use. Without a
// display the tests draw on the offscreen platform.
#include <QApplication>
#include <QtGlobal>

namespace vantorel::platform::testing {

inline QApplication& TestApp() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "platform_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

}  // namespace vantorel::platform::testing
