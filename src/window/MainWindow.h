#pragma once
// The main window Fo: every control of the layout by its name, the menus, the status bar,
// and the handlers of their events. The window owns the shared state, the bus driver and
// the sequence engine; the platform services come in through MainWindowDeps.
//
// Handlers keep the Control_Event names and call one another directly. A value set from
// code runs the control's handler where the program relies on it (selecting Noff, a
// command box's text or list position); where Qt would not signal, the handler is called
// explicitly.
//
// Re-entry: while a run, Device Detect, the Line Test or the port test drives the bus
// (bus::BusDriver::Busy()), a user event or tick that would drive or switch the bus and
// arrives through a modal box or a pending-events pass is dropped. Handlers called
// directly by other handlers are not affected. A close (the close box or Exit) that comes
// meanwhile is kept: the window closes, through Form_Unload, once the bus is free.
#include <memory>
#include <string>
#include <string_view>

#include <QMainWindow>

#include "bus/BusDriver.h"
#include "bus/SerialPort.h"
#include "bus/SharedState.h"
#include "platform/FileLookup.h"
#include "platform/Registry.h"
#include "platform/SettingsStore.h"
#include "platform/Timer.h"
#include "platform/Toolkit.h"
#include "sequences/RunnerControls.h"
#include "sequences/Sequences.h"

class QAction;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;

namespace vantorel::platform {
class QtPicture;
class Kep1View;
struct AppInfo;
}  // namespace vantorel::platform

namespace vantorel::window {

class ResultBox;
class StatusBar;
class StatusPanel;

// The settings store's application and section.
inline constexpr std::string_view kSettingsApp = "Korvane";
inline constexpr std::string_view kSettingsSection = "Setup";

// What the platform gives the window. Everything referred to outlives the window.
struct MainWindowDeps {
    platform::SettingsStore& settings;
    bus::SerialPort& MSComm1;          // the serial-port control
    platform::Toolkit& toolkit;        // boxes, dialogs, beep, pending events
    platform::Timer& timer;            // the non-stop timer Timer
    platform::FileLookup& fileLookup;
    platform::Registry& registry;
    const platform::AppInfo& appInfo;  // version, executable folder and name, description
    std::string commandLine;           // the program's command line as one text
};

class MainWindow : public QMainWindow, public sequences::RunnerControls {
    Q_OBJECT
public:
    // Builds the window from the layout, then runs Form_Load (before the first show).
    explicit MainWindow(MainWindowDeps deps, QWidget* parent = nullptr);
    ~MainWindow() override;

    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // --- start-up and shut-down ---------------------------------------------------------
    void Form_Load();
    void SettingsInitializer();
    void Form_Unload();
    void Form_Resize();

    // --- power, run buttons, non-stop timer ---------------------------------------------
    void PowerG_Click();
    void Go1_Click();
    void Go2_Click();
    void Noff_Click();
    void Ns1_Click();
    void Ns2_Click();
    void Ns12_Click();
    void Timer_Timer();

    // --- setup ----------------------------------------------------------------------------
    void Mset_port_Click();
    void Mset_reset_Click();
    void Mset_timer_Click();
    void Mset_micro_Click();
    void Mset_start_Click();
    void Status_PanelDblClick(const StatusPanel& Panel);

    // --- command boxes and the chain ------------------------------------------------------
    void C1_Change();
    void C2_Change();
    void C3_Change();
    void D1_Change();
    void D2_Change();
    void D3_Change();
    void C1_Click();
    void C2_Click();
    void C3_Click();
    void D1_Click();
    void D2_Click();
    void D3_Click();
    void C1_KeyPress(int& KeyAscii);
    void C2_KeyPress(int& KeyAscii);
    void C3_KeyPress(int& KeyAscii);
    void C4_KeyPress(int& KeyAscii);
    void D1_KeyPress(int& KeyAscii);
    void D2_KeyPress(int& KeyAscii);
    void D3_KeyPress(int& KeyAscii);
    void D4_KeyPress(int& KeyAscii);
    void Cl1_Click();
    void Cl2_Click();
    void CommandChainUpdater();

    // --- Serial Command Files and the note (MainWindowTools.cpp) --------------------------
    void Mfile_open_Click();
    void Mfile_save_Click();
    // Reads and applies a Serial Command File. 0 when the whole file was read or the
    // version did not match (reported here); otherwise the failure code for the caller.
    int ReadCommandFile(const std::string& Path);
    void LoadCommandLineFile();
    void Note_Click();
    void Megjegyzes_DblClick();

    // --- observation, tools, association, about, exit (MainWindowTools.cpp) --------------
    void Anal_be_Click();
    void Anal_exp_Click();
    // Button: 1 left, 2 right, 4 middle; X, Y in the strip's pixels.
    void Kep1_MouseUp(int Button, int Shift, float X, float Y);
    void Rep_Clear_Click();
    void Rep_export_Click();
    void Rep_exp_Click();
    void Fexport_Click();
    void Mset_Device_Click();
    void Mset_Test_Click();
    void Mset_asoc_Click();
    void Mfile_about_Click();
    void Mfile_exit_Click();

    // --- helpers the handlers share --------------------------------------------------------
    // The caption rule: "I2C/Microwire Vantorel V" + the version + " : " + the title.
    std::string CaptionText() const;
    void RebuildCaption();
    void ApplyIicLook();
    void ApplyMicrowireLook();
    // Start tool tips of Label3 and Label10 and status panel 10 for the start bit.
    void ShowStartBit(bool on);
    // Sets the value of the option Noff: true selects it and runs Noff_Click; false
    // clears it and selects no other option (no handler runs).
    void setNoffValue(bool value);
    // Caption of Megjegyzes: "Note: " followed by NoteText.
    void ShowNote();
    // How many characters of the note its label shows at most.
    static constexpr std::size_t kNoteLabelChars = 2000;
    // Sets a menu item's check mark or a label's caption the way the program does.
    static void SetChecked(QAction* item, bool checked);
    static void SetCaption(QLabel* label, const std::string& caption);
    // Status panel 1 and 8 texts from the state and the timer.
    std::string PortPanelText() const;
    std::string TimerPanelText() const;
    // Sets the timer's interval; false when the timer refuses it (code in *errorCode).
    bool SetTimerInterval(std::int32_t ms, int* errorCode = nullptr);

    // --- sequences::RunnerControls ---------------------------------------------------------
    std::string CommandText(int sequence, int slot) override;
    void setCommandText(int sequence, int slot, const std::string& text) override;
    void AppendText(sequences::ResultBox box, std::string_view entry) override;
    void setAnalogBeValue(float value) override;
    float AnalogBeValue() override;
    void setAnalogBeSzCaption(const std::string& caption) override;
    int AnalogKiValue() override;
    void setStatusPanelText(int panel, const std::string& text) override;
    bus::Picture& Kep1() override;
    void SelectNoff() override;
    int MsgBox(std::string_view prompt, int buttons) override;

    // --- access for the handlers and for tests ---------------------------------------------
    bus::SharedState& state() noexcept { return state_; }
    bus::BusDriver& busDriver() noexcept { return *bus_; }
    sequences::SequenceEngine& engine() noexcept { return *engine_; }
    platform::Timer& timer() noexcept { return deps_.timer; }
    platform::Toolkit& toolkit() noexcept { return deps_.toolkit; }
    platform::SettingsStore& settings() noexcept { return deps_.settings; }
    platform::FileLookup& fileLookup() noexcept { return deps_.fileLookup; }
    platform::Registry& registry() noexcept { return deps_.registry; }
    const platform::AppInfo& appInfo() const noexcept { return deps_.appInfo; }
    const std::string& commandLine() const noexcept { return deps_.commandLine; }
    bus::SerialPort& MSComm1() noexcept { return deps_.MSComm1; }
    platform::QtPicture& kep1Picture() noexcept { return *kep1Picture_; }
    // A control or menu item by its name (nullptr when there is none).
    QObject* control(std::string_view name) const;
    // The command box of a sequence (1: C, 2: D) and slot 1..4.
    QComboBox* CommandBox(int sequence, int slot) const;
    ResultBox* Result(sequences::ResultBox box) const;
    // The command boxes 1..3 of a sequence whose Change/Click handler runs the chain.
    void RaiseChange(int sequence, int slot);
    void RaiseClick(int sequence, int slot);
    // Sets a command box's list position from code; its Click handler runs.
    void setCommandListIndex(int sequence, int slot, int index);

    // --- the controls (owned by Qt's parent tree) -------------------------------------------
    QGroupBox* Frame1 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* C1 = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* C2 = nullptr;
    QLabel* Label6 = nullptr;
    QComboBox* C3 = nullptr;
    QLabel* Label7 = nullptr;
    QComboBox* C4 = nullptr;
    QLabel* Label8 = nullptr;
    QPushButton* Go1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QLabel* Label10 = nullptr;
    QComboBox* D1 = nullptr;
    QLabel* Label11 = nullptr;
    QComboBox* D2 = nullptr;
    QLabel* Label12 = nullptr;
    QComboBox* D3 = nullptr;
    QLabel* Label13 = nullptr;
    QComboBox* D4 = nullptr;
    QLabel* Label14 = nullptr;
    QPushButton* Go2 = nullptr;
    QPushButton* Cl1 = nullptr;
    QPushButton* Cl2 = nullptr;
    QPushButton* Note = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    ResultBox* Dump1 = nullptr;
    ResultBox* Hex1 = nullptr;
    ResultBox* Dump2 = nullptr;
    ResultBox* Hex2 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QRadioButton* Noff = nullptr;
    QRadioButton* Ns1 = nullptr;
    QRadioButton* Ns2 = nullptr;
    QRadioButton* Ns12 = nullptr;
    QPushButton* PowerG = nullptr;
    QLabel* Megjegyzes = nullptr;
    QLabel* Analog_be_sz = nullptr;
    QProgressBar* Analog_be = nullptr;
    QSlider* Analog_ki = nullptr;
    platform::Kep1View* Kep1Box = nullptr;   // the picture box Kep1 (objectName "Kep1")
    StatusBar* Status = nullptr;

    QMenu* Mfile = nullptr;
    QAction* Mfile_open = nullptr;
    QAction* Mfile_save = nullptr;
    QAction* Mf3 = nullptr;
    QAction* Fexport = nullptr;
    QAction* Mf2 = nullptr;
    QAction* Mfile_about = nullptr;
    QAction* Filval = nullptr;
    QAction* Mfile_exit = nullptr;
    QMenu* Msetup = nullptr;
    QAction* Mset_micro = nullptr;
    QAction* Mset_start = nullptr;
    QAction* Mset_reset = nullptr;
    QAction* Msetval2 = nullptr;
    QAction* Mset_asoc = nullptr;
    QAction* Mset_Test = nullptr;
    QAction* Mset_timer = nullptr;
    QAction* Mset_port = nullptr;
    QMenu* Anal = nullptr;
    QAction* Anal_be = nullptr;
    QAction* Mset_Device = nullptr;
    QAction* Anal_1 = nullptr;
    QAction* Anal_exp = nullptr;
    QMenu* Rep1 = nullptr;   // hidden: the popup menu of Kep1
    QAction* Rep_Clear = nullptr;
    QAction* Rep_export = nullptr;
    QAction* Rep_exp = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildMenus();
    void ConnectEvents();
    // Runs handler unless the bus is busy (an event that came through a nested loop).
    // Afterwards a close that came while the bus was busy goes through.
    template <class F>
    void Guarded(F&& handler);
    // Closes the window when a close was asked for during a run and the bus is free.
    void CloseIfRequested();

    MainWindowDeps deps_;
    bus::SharedState state_;
    std::unique_ptr<platform::QtPicture> kep1Picture_;
    std::unique_ptr<bus::BusDriver> bus_;
    std::unique_ptr<sequences::SequenceEngine> engine_;
    QButtonGroup* nonStopGroup_ = nullptr;
    QWidget* client_ = nullptr;
    float analogBeValue_ = 0.0f;
    bool unloaded_ = false;
    bool closeRequested_ = false;   // a close came while the bus was busy
    bool shownBefore_ = false;
};

}  // namespace vantorel::window
