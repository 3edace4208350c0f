// Serial Command Files and the note, observation controls and export, Device Detect and
// Line Test, file association, About, Exit and the window size.
#include <array>
#include <cstdint>
#include <string>

#include <QAction>
#include <QBuffer>
#include <QByteArray>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>

#include "platform/AppInfo.h"
#include "platform/DesktopAssociation.h"
#include "platform/FileRegistry.h"
#include "platform/QtPicture.h"
#include "sequences/Numbers.h"
#include "window/Association.h"
#include "window/CommandFile.h"
#include "window/ExplanationWindow.h"
#include "window/FileAccess.h"
#include "window/Layout.h"
#include "window/MainWindow.h"
#include "window/ResetTime.h"
#include "window/ResultBox.h"
#include "window/StatusBar.h"

namespace vantorel::window {

namespace {

using sequences::NumberText;

constexpr std::string_view kCommandFilter = "Serial Commands (*.scm)|*.scm|All Files (*.*)|*.*";
constexpr std::string_view kBitmapFilter = "BitMap Pictures (*.bmp)|*.bmp|All Files (*.*)|*.*";
// 120 dots per inch: 120 / 0.0254, to the nearest whole pixel per metre.
constexpr int kBitmapDotsPerMetre = 4724;

std::string CodeText(int code) { return NumberText(std::int64_t{code}); }

// A file whose 19 lines do not fit in what the reader takes.
std::string TooLargeText() {
    return "File too large ! Its 19 lines must fit in" + NumberText(std::int64_t{kMaxReadBytes >> 20}) + " MiB.";
}

}  // namespace

// --- Serial Command Files -------------------------------------------------------------------

void MainWindow::Mfile_open_Click() {
    if (state_.PowerOn) PowerG_Click();
    std::string fileName;   // empty at first; shown again, the dialog starts from its last path
    for (;;) {
        const platform::FileDialogResult chosen =
            deps_.toolkit.ShowFileDialog(platform::FileDialogKind::Open, kCommandFilter, fileName);
        int code = chosen.error;
        if (code == 0) {
            fileName = chosen.FileName;
            if (deps_.fileLookup.FindOrdinaryFile(chosen.FileName) != chosen.FileTitle) {
                MsgBox("'" + FileNameForDisplay(chosen.FileTitle) + "'" + " is NOT exist !", bus::kMbCritical);
                return;
            }
            state_.CommandFileTitle = FileNameForDisplay(chosen.FileTitle);
            code = ReadCommandFile(chosen.FileName);
            if (code == 0) return;
        }
        if (code == platform::kErrCancel) return;
        if (code == kErrPathFileAccess)
            MsgBox("Drive Problem ! No Write in Drive.", bus::kMbOkOnly);
        else if (code == kErrFileTooLarge)
            MsgBox(TooLargeText(), bus::kMbOkOnly);
        else
            MsgBox("Eror in File funktions ! Error Code:" + CodeText(code), bus::kMbOkOnly);
    }
}

void MainWindow::Mfile_save_Click() {
    if (state_.PowerOn) PowerG_Click();
    std::string fileName = "No Title.scm";
    for (;;) {
        const platform::FileDialogResult chosen =
            deps_.toolkit.ShowFileDialog(platform::FileDialogKind::Save, kCommandFilter, fileName);
        int code = chosen.error;
        if (code == 0) {
            fileName = chosen.FileName;
            if (deps_.fileLookup.FindOrdinaryFile(chosen.FileName) == chosen.FileTitle &&
                MsgBox("'" + FileNameForDisplay(chosen.FileTitle) + "'" + " is exist ! Overwrite ?", bus::kMbYesNoQuestion) !=
                    bus::kMbResultYes)
                return;
            state_.CommandFileTitle = FileNameForDisplay(chosen.FileTitle);
            RebuildCaption();

            CommandFileValues v;
            v.PortNumber = state_.PortNumber;
            v.TimerInterval = deps_.timer.Interval();
            v.ResetTime = state_.ResetTime;
            v.Title = state_.CommandFileTitle;
            v.StartBit = Mset_start->isChecked();
            v.Microwire = Mset_micro->isChecked();
            v.StartBitAgain = Mset_start->isChecked();
            v.NonStopOff = Noff->isChecked();
            for (int seq = 1; seq <= 2; ++seq)
                for (int slot = 1; slot <= 4; ++slot)
                    v.Commands[static_cast<std::size_t>((seq - 1) * 4 + slot - 1)] = CommandText(seq, slot);
            v.Observation = Anal_be->isChecked();
            v.Note = state_.NoteText;
            // Written to a temporary file first: a failed save keeps the file it would replace.
            code = WriteFileReplacing(chosen.FileName, WriteCommandFile(v));
            if (code == 0) return;
        }
        if (code == platform::kErrCancel) return;
        if (code == kErrPathFileAccess) {
            MsgBox("Drive Problem ! No Write in Drive.", bus::kMbOkOnly);
            continue;
        }
        MsgBox("hiba=" + CodeText(code), bus::kMbOkOnly);
        return;
    }
}

int MainWindow::ReadCommandFile(const std::string& Path) {
    std::string bytes;
    bool truncated = false;
    if (int code = ReadWholeFile(Path, bytes, &truncated)) return code;
    // Of a file beyond the read bound nothing is applied unless its 19 lines lie whole
    // within it: a value cut at the bound would be taken for the file's own.
    if (truncated && !HoldsAllFields(bytes)) return kErrFileTooLarge;
    // The whole file is in memory: it is closed again before anything is applied.
    CommandFileReader reader(std::move(bytes));
    CommandFileField field;
    int code = 0;
    auto next = [&]() {
        if (reader.Next(field)) return true;
        code = kErrInputPastEnd;
        return false;
    };
    auto readBoolean = [&](bool& value) {
        if (!next()) return false;
        code = FieldToBoolean(field, value);
        return code == 0;
    };

    // 1: the version.
    if (!next()) return code;
    if (!MatchesVersion(field)) {
        MsgBox("Not compatible file format version !", bus::kMbCritical);
        return 0;
    }
    // 2: the port number.
    if (!next()) return code;
    if ((code = FieldToByte(field, state_.PortNumber))) return code;
    // 3: the timer interval.
    if (!next()) return code;
    std::int32_t interval = 0;
    if ((code = FieldToInterval(field, interval))) return code;
    if (!SetTimerInterval(interval, &code)) return code;
    Status->setPanelText(8, TimerPanelText());
    Status->setPanelText(1, PortPanelText());
    // 4: the reset setting.
    if (!next()) return code;
    if ((code = FieldToByte(field, state_.ResetTime))) return code;
    Status->setPanelText(11, ResetTimeText(state_.ResetTime, QLocale::system().decimalPoint().toStdString()));
    // 5: the title.
    if (!next()) return code;
    state_.CommandFileTitle = FieldToText(field);
    // 6: the start bit.
    bool flag = false;
    if (!readBoolean(flag)) return code;
    SetChecked(Mset_start, flag);
    ShowStartBit(flag);
    // 7: the bus function.
    if (!readBoolean(flag)) return code;
    SetChecked(Mset_micro, flag);
    if (flag) {
        SetChecked(Mset_micro, false);
        Mset_micro_Click();
    } else {
        ApplyIicLook();
        Status->setPanelText(10, "S:OFF");
    }
    // 8: the start bit again; StartBit itself stays.
    if (!readBoolean(flag)) return code;
    SetChecked(Mset_start, flag);
    if (Mset_micro->isChecked()) {
        ShowStartBit(flag);
    } else {
        Label3->setToolTip(QString());
        Label10->setToolTip(QString());
    }
    // 9: the non-stop timer off; the timer stops in any case.
    if (!readBoolean(flag)) return code;
    setNoffValue(flag);
    if (Noff->isChecked()) state_.NonStopMode = 0;
    deps_.timer.setEnabled(false);
    // 10 to 17: the commands, each box's handler running before the next line.
    for (int seq = 1; seq <= 2; ++seq)
        for (int slot = 1; slot <= 4; ++slot) {
            if (!next()) return code;
            setCommandText(seq, slot, FieldToText(field));
        }
    // 18: observation.
    if (!readBoolean(flag)) return code;
    SetChecked(Anal_be, flag);
    state_.ObservationOn = bus::ToVb(flag);
    kep1Picture_->Cls();
    // 19: the note.
    if (!next()) return code;
    state_.NoteText = FieldToText(field);
    ShowNote();

    RebuildCaption();
    return 0;
}

void MainWindow::LoadCommandLineFile() {
    const std::string& line = deps_.commandLine;
    if (line.empty()) return;
    // The path stands between double quotes: the text less its first and last character.
    // A single character leaves no path at all, which no file answers to.
    const std::string path = line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string();
    const int code = ReadCommandFile(path);
    if (code == 0) return;
    if (code == kErrFileNotFound)
        MsgBox("File Not Found !", bus::kMbOkOnly);
    else if (code == kErrPathFileAccess)
        MsgBox("Drive Problem !", bus::kMbOkOnly);
    else if (code == kErrFileTooLarge)
        MsgBox(TooLargeText() + " " + FileNameForDisplay(path), bus::kMbOkOnly);
    else
        MsgBox("Eror in File funktions ! Error Code:" + CodeText(code) + " " + FileNameForDisplay(path), bus::kMbOkOnly);
}

void MainWindow::Note_Click() {
    const std::string answer = deps_.toolkit.InputBox("Sequences Comment: ", state_.CommandFileTitle, state_.NoteText);
    if (!answer.empty()) state_.NoteText = answer;
    ShowNote();
}

void MainWindow::Megjegyzes_DblClick() { Note_Click(); }

// --- observation ------------------------------------------------------------------------------

void MainWindow::Anal_be_Click() {
    state_.ObservationOn = state_.ObservationOn ? bus::VbFalse : bus::VbTrue;
    SetChecked(Anal_be, state_.ObservationOn != bus::VbFalse);
    kep1Picture_->Cls();
}

void MainWindow::Anal_exp_Click() {
    ExplanationWindow He(deps_.toolkit, this);
    He.exec();
}

void MainWindow::Kep1_MouseUp(int Button, int /*Shift*/, float X, float Y) {
    if (Button != 2) return;
    Rep1->popup(Kep1Box->mapToGlobal(QPoint(static_cast<int>(X), static_cast<int>(Y))));
}

void MainWindow::Rep_Clear_Click() { kep1Picture_->Cls(); }

void MainWindow::Rep_export_Click() { Fexport_Click(); }

void MainWindow::Rep_exp_Click() { Anal_exp_Click(); }

void MainWindow::Fexport_Click() {
    if (state_.PowerOn) PowerG_Click();
    const platform::FileDialogResult chosen =
        deps_.toolkit.ShowFileDialog(platform::FileDialogKind::Save, kBitmapFilter, "No Title.bmp");
    int code = chosen.error;
    if (code == 0) {
        if (deps_.fileLookup.FindOrdinaryFile(chosen.FileName) == chosen.FileTitle &&
            MsgBox("'" + FileNameForDisplay(chosen.FileTitle) + "'" + " is exist ! Overwrite ?", bus::kMbYesNoQuestion) !=
                bus::kMbResultYes)
            return;
        // A Windows bitmap whatever the name's extension, at the 120 dots per inch of the
        // screen the strip was laid out on; written as a save is, so that a failed export
        // leaves an existing file as it was.
        QImage image = kep1Picture_->image();
        image.setDotsPerMeterX(kBitmapDotsPerMetre);
        image.setDotsPerMeterY(kBitmapDotsPerMetre);
        QByteArray bmp;
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "BMP"))
            code = kErrDeviceIo;
        else
            code = WriteFileReplacing(chosen.FileName, std::string_view(bmp.constData(), static_cast<std::size_t>(bmp.size())));
        if (code == 0) return;
    }
    if (code == platform::kErrCancel) return;
    MsgBox("Hiba:" + CodeText(code), bus::kMbOkOnly);
}

// --- Device Detect and Line Test -------------------------------------------------------------

void MainWindow::Mset_Device_Click() {
    std::array<std::uint8_t, 256> AckFound{};
    {
        // Nothing that would drive the bus may start inside the pending-events pass.
        const bus::BusDriver::BusyScope busy(*bus_);
        if (!state_.PowerOn) PowerG_Click();
        if (state_.ObservationOn) state_.ObservationOn = bus::VbFalse;
        kep1Picture_->Cls();
        setNoffValue(true);
        for (int panel = 4; panel <= 7; ++panel) Status->setPanelText(panel, "");
        Status->setPanelText(2, "Device Detect");
        Status->setPanelText(3, "Device Detect");
        Dump1->setText(QString());
        Hex1->setText(QString());
        deps_.toolkit.DoEvents();
        for (int a = 0; a <= 255; ++a) {
            bus_->IicStart();
            setAnalogBeValue(static_cast<float>(a));
            setAnalogBeSzCaption(NumberText(std::int64_t{a}));
            AckFound[static_cast<std::size_t>(a)] = 0;
            std::int32_t copy = a;
            if (bus_->IicWriteByte(copy) == 0) {
                AckFound[static_cast<std::size_t>(a)] = 1;
                Status->setPanelText(4, "A");
            }
            bus_->IicStop();
        }
        PowerG_Click();
    }

    std::string addresses;
    std::string hexList;
    bool notAcknowledged = false;
    for (int a = 0; a <= 255; ++a) {
        if (AckFound[static_cast<std::size_t>(a)] == 1) {
            addresses += " " + NumberText(std::int64_t{a});
            hexList += sequences::HexText(static_cast<std::uint32_t>(a)) + " ";
        } else {
            notAcknowledged = true;
        }
    }
    std::string result;
    if (addresses.empty()) {
        result = "Acknowledge Not Found !";
    } else if (!notAcknowledged) {
        result = "Device Not Found !";
        hexList.clear();
    } else {
        result = "Acknowledge Found !\r\nAddres: " + addresses;
    }
    Dump1->setText(QString::fromStdString(result + "\r\n"));
    Hex1->setText(QString::fromStdString(hexList));
    Status->setPanelText(2, "Sequence 1: Stop");
    Status->setPanelText(3, "Sequence 2: Stop");
    setAnalogBeValue(0);
    if (Anal_be->isChecked()) state_.ObservationOn = bus::VbTrue;
    deps_.toolkit.Beep();
}

void MainWindow::Mset_Test_Click() {
    std::string log;
    bool failed = false;
    {
        const bus::BusDriver::BusyScope busy(*bus_);
        if (!state_.PowerOn) {
            PowerG_Click();
            for (int pass = 0; pass < 11; ++pass) deps_.toolkit.DoEvents();
        }
        bus::SerialPort& port = deps_.MSComm1;
        port.setRTSEnable(true);
        for (int p = 0; p <= 254; ++p) {
            port.setRTSEnable(true);
            if (!port.DSRHolding()) {
                log += NumberText(std::int64_t{p}) + "/";
                if (p > 0) failed = true;
            }
            port.setRTSEnable(false);
            if (port.DSRHolding()) {
                failed = true;
                log += NumberText(std::int64_t{p}) + "\\";
            }
            setAnalogBeValue(static_cast<float>(p));
        }
        PowerG_Click();
    }
    setAnalogBeValue(0);
    deps_.toolkit.Beep();
    MsgBox(failed ? "Line Probe Fail !!\r\nSeveral Periods:" + log : std::string("Line Probe OK !"), bus::kMbOkOnly);
}

// --- association ------------------------------------------------------------------------------

void MainWindow::Mset_asoc_Click() {
    const platform::AppInfo& app = deps_.appInfo;
    AssociateScm(deps_.registry, NativeProgramLocation(app.Path, app.EXEName), app.FileDescription);
    // With the per-user hive the program also registers the desktop's own way, so that
    // opening a .scm file in the desktop starts it. Like the registry steps, nothing of it
    // is reported.
    if (dynamic_cast<platform::FileRegistry*>(&deps_.registry) && !app.Path.empty()) {
        std::string exe = app.Path;
        if (exe.back() != '/') exe += '/';
        exe += app.EXEName;
        platform::RegisterScmWithDesktop(platform::DesktopPathsFromEnvironment(), exe, /*runTools=*/true);
    }
    MsgBox(std::string(kAssociateDoneMessage), bus::kMbOkOnly);
}

// --- About, Exit, the window size --------------------------------------------------------------

void MainWindow::Mfile_about_Click() {
    const platform::AppInfo& app = deps_.appInfo;
    MsgBox("Vantorel and Explorer\r\n"
           "Version " + std::to_string(app.Major) + "." + std::to_string(app.Minor) + "." +
               std::to_string(app.Revision) + "\r\n"
               "I2C and Microwire ICs system monitor and commander.\r\n"
               "Use PonyProg Base Board and Test Board.\r\n",
           bus::kMbOkOnly);
}

void MainWindow::Mfile_exit_Click() { close(); }

void MainWindow::Form_Resize() {
    if (isMinimized()) return;
    // The window keeps its designed size whatever the border is dragged to. The frame
    // belongs to the window manager, so what is held is the inside: the client area and
    // the menu bar (8445 x 7752 twips with a Windows frame around them).
    const QSize inner(layout::Px(layout::kClientWidthTwips),
                      layout::Px(layout::kClientHeightTwips) + menuBar()->sizeHint().height());
    if (minimumSize() != inner || maximumSize() != inner) setFixedSize(inner);
    if (size() != inner) resize(inner);
}

}  // namespace vantorel::window
