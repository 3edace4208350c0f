// The program vantorel: the main window on the real platform services.
#include <QApplication>

#include "platform/CommandLine.h"
#include "window/MainWindow.h"
#include "window/ProgramLook.h"
#include "window/ProgramServices.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantorel"));
    vantorel::window::ApplyProgramLook(app);

    using namespace vantorel;
    // Declared before the window built from it: locals are destroyed in reverse order, so the
    // services outlive the window.
    window::ProgramServices services;
    window::MainWindow fo(services.Deps(platform::CommandLineText(platform::ProgramArguments(argc, argv))));
    // Has to follow the window's construction, which itself needs the services first.
    services.toolkit.setParent(&fo);
    fo.show();
    return QApplication::exec();
}
