// The program end to end on a real X server: the window on the very services the program
// itself uses (Qt toolkit, serial-port control with port 1 on the simulated board, INI
// settings, timer, file look-up, registry hive), started with an example file on its
// command line, driven by mouse clicks and typing.
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/CommandLine.h"
#include "platform/PortControl.h"
#include "window/MainWindow.h"
#include "window/ProgramLook.h"
#include "window/ProgramServices.h"
#include "testboard/TestBoard.h"
#include "window/ResultBox.h"
#include "window/StatusBar.h"

namespace {

using namespace vantorel;

// The keyboard's focus put in a box, as a click into it does; the keys then go where a
// keyboard sends them, to the widget with the focus (the box, which hands them on to its
// line edit).
QWidget* FocusIn(QComboBox* box) {
    box->setFocus(Qt::MouseFocusReason);
    QWidget* focus = QApplication::focusWidget();
    EXPECT_EQ(focus, box) << (focus ? focus->metaObject()->className() : "no focus");
    return focus ? focus : box;
}

void TypeInto(QComboBox* box, const QString& text) {
    QLineEdit* edit = box->lineEdit();
    ASSERT_NE(edit, nullptr);
    QWidget* keyboard = FocusIn(box);
    edit->selectAll();
    QTest::keyClicks(keyboard, text);
}

TEST(Program, ExampleFromTheCommandLineThenGo) {
    ASSERT_STREQ(qgetenv("VANTOREL_PORT1").constData(), "testboard");
    static int argc = 1;
    static char name[] = "vantorel";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    window::ApplyProgramLook(app);   // the program's style and font
    // A box that nobody expects would wait for ever: fail and close it instead.
    QTimer watchdog;
    watchdog.setInterval(500);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "unexpected box: " << box->windowTitle().toStdString();
            box->close();
        }
    });
    watchdog.start();

    const std::string example = std::string(VANTOREL_SOURCE_DIR) + "/examples/eeprom-write.scm";
    window::ProgramServices services;
    platform::PortControl& MSComm1 = services.MSComm1;
    window::MainWindow fo(services.Deps(platform::CommandLineText({example})));
    services.toolkit.setParent(&fo);
    fo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fo));
    fo.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fo));
    EXPECT_EQ(fo.windowTitle().toStdString(), "I2C/Microwire Vantorel V 3. 0. 0 : eeprom-write.scm");
    EXPECT_EQ(fo.C3->currentText().toStdString(), "&h55");

    // Go 1 writes 55 AA at address 0, Go 2 sets the address back to 0.
    QTest::mouseClick(fo.Go1, Qt::LeftButton);
    MSComm1.testBoard().advanceClock(testboard::TestBoard::kEepromWriteTime);   // the write cycle
    QTest::mouseClick(fo.Go2, Qt::LeftButton);
    EXPECT_EQ(fo.PowerG->text().toStdString(), "Power ON");
    EXPECT_EQ(MSComm1.testBoard().eeprom()[0], 0x55);
    EXPECT_EQ(MSComm1.testBoard().eeprom()[1], 0xAA);

    // Sequence 2 typed anew reads them back; Enter in a box runs its sequence.
    TypeInto(fo.D1, QStringLiteral("&hA1"));
    TypeInto(fo.D2, QStringLiteral("Dump1"));
    TypeInto(fo.D3, QStringLiteral("Dump1"));
    QTest::keyClick(FocusIn(fo.D3), Qt::Key_Return);
    QTest::qWait(50);
    EXPECT_EQ(fo.Hex1->text().toStdString(), "55 AA ");
    EXPECT_EQ(fo.Dump1->text().toStdString(), "085 170 ");
    EXPECT_EQ(fo.Status->PanelText(3), "Sequence 2: Stop");

    fo.close();
    QTest::qWait(10);
    EXPECT_FALSE(MSComm1.PortOpen());
    EXPECT_EQ(services.settings.GetSetting("Korvane", "Setup", "Port", "none"), " 1");
}

}  // namespace
