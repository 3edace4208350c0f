/*
 * Builds the main window from the tables of Layout.h and turns its events into bus runs and
 * setting changes. Construction goes from picture to bus driver to sequence engine, then to menus,
 * controls and connections, and ends in Form_Load, which reads the stored settings and fills the
 * boxes. Window, driver and engine share state_, and the check mark of Mset_micro decides which of
 * the two bus functions a run uses. Events that could start bus work are dropped while the driver
 * is busy, and a close request arriving then waits in closeRequested_ until the run is over.
 * During a run the engine calls back through the RunnerControls methods near the end to read
 * commands and show results.
 */
#include "window/MainWindow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolTip>

#include "platform/AppInfo.h"
#include "platform/QtPicture.h"
#include "platform/QtToolkit.h"
#include "sequences/Numbers.h"
#include "window/Layout.h"
#include "window/PowerButton.h"
#include "window/ResetTime.h"
#include "window/ResultBox.h"
#include "window/StatusBar.h"

namespace vantorel::window {

namespace {

using sequences::NumberText;

// The length is passed along because a string_view need not end in a null byte.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
QColor ToColor(layout::Rgb c) { return QColor(c.r, c.g, c.b); }

// Whether the whole text, less blanks around it, reads as one number: a decimal number
// with sign, point and exponent, or an &H / &O number.
bool IsWholeNumberText(std::string_view text) {
    // Blanks here are space and tab; a line break at either end is not stripped and makes the text
    // fail.
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    // From here on the text has at least one character, so text[0] below can be read.
    if (text.empty()) return false;
    std::size_t i = 0;
    // Moves the shared cursor i over the characters pred accepts and returns how many there were;
    // at the end of the text it returns 0.
    auto digitsWhile = [&](auto pred) {
        const std::size_t from = i;
        while (i < text.size() && pred(text[i])) ++i;
        return i - from;
    };
    if (text[0] == '&') {
        // The shortest accepted form is a prefix and one digit, such as "&H0".
        if (text.size() < 3) return false;
        // Setting bit 0x20 turns an ASCII capital into its small letter, so 'H' (0x48) and 'h'
        // (0x68) both match.
        const char kind = static_cast<char>(text[1] | 0x20);
        i = 2;
        if (kind == 'h')
            digitsWhile([](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); });
        else if (kind == 'o')
            digitsWhile([](char c) { return c >= '0' && c <= '7'; });
        else
            return false;
        // i starts at 2, so i > 2 means at least one digit was read. "&HFFg" stops at i = 4 of 5
        // and fails, and "&O8" stays at 2 and fails.
        return i == text.size() && i > 2;
    }
    if (text[i] == '+' || text[i] == '-') ++i;
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // Counts digits on both sides of the point together, so "5." and ".5" both pass while "." or a
    // lone sign gives 0 and fails.
    std::size_t mantissa = digitsWhile(isDigit);
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digitsWhile(isDigit);
    }
    if (mantissa == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        // An exponent letter needs digits after its optional sign: "1e3" passes, "1e+" does not.
        if (digitsWhile(isDigit) == 0) return false;
    }
    // Anything left over means the text is not one number: "12x" stops at i = 2 of 3.
    return i == text.size();
}

// The program's icon: a black chip with grey pins on a cyan ground, grey letters IC on
// the chip, a red square wave across its upper half and a green one across its lower half.
QIcon MakeIcon() {
    QPixmap pm(32, 32);
    pm.fill(QColor(0, 255, 255));
    QPainter p(&pm);
    // Without antialiasing the one-pixel lines stay sharp at this small size.
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor grey(128, 128, 128);
    // Six pins on each side, at y = 4, 8, 12, 16, 20 and 24. The left ones cover x 5 to 8 and the
    // right ones x 23 to 26, so both touch the chip, which covers x 9 to 22.
    for (int k = 0; k < 6; ++k) {
        const int y = 4 + k * 4;
        p.fillRect(5, y, 4, 2, grey);
        p.fillRect(23, y, 4, 2, grey);
    }
    p.fillRect(9, 2, 14, 28, Qt::black);
    QFont f(QStringLiteral("Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setBold(true);
    f.setPixelSize(10);
    p.setFont(f);
    p.setPen(QColor(192, 192, 192));
    p.drawText(QRect(9, 10, 14, 12), Qt::AlignCenter, QStringLiteral("IC"));
    // Draws a square wave from x = 1 to x = 31 in steps of five pixels, which gives six level
    // pieces starting high. A vertical edge joins two pieces, so none is drawn after the last one.
    auto wave = [&p](int yHigh, int yLow, const QColor& colour) {
        p.setPen(QPen(colour, 1));
        int x = 1;
        bool high = true;
        while (x < 31) {
            const int y = high ? yHigh : yLow;
            const int next = std::min(31, x + 5);
            p.drawLine(x, y, next, y);
            if (next < 31) p.drawLine(next, yHigh, next, yLow);
            x = next;
            high = !high;
        }
    };
    wave(4, 9, QColor(255, 0, 0));
    wave(22, 27, QColor(0, 255, 0));
    // The painter object still exists when the icon is made from pm, so painting has to be ended
    // here first.
    p.end();
    return QIcon(pm);
}

// Marks a control that shows only its own tool tip.
constexpr char kOwnTipOnly[] = "vantorelOwnTipOnly";

// The order fixes the list index in the command boxes: entry 0, "Stop", is what Form_Load selects
// at the start. CommandChainUpdater compares box texts with the same spelling, so the two must
// change together.
constexpr std::array<const char*, 6> kCommandNames = {"Stop", "Dump1", "Dump2", "Indicator", "Potmeter", "Constans"};

}  // namespace

// Entry point for events that may use the bus. An event that comes while a run is going on is
// dropped, not queued. After the handler, a close request that arrived during it is carried out.
template <class F>
void MainWindow::Guarded(F&& handler) {
    if (bus_->Busy()) return;   // arrived through a modal box or a pending-events pass
    handler();
    CloseIfRequested();
}

// close() leads to closeEvent, which clears the request. If the bus is still busy nothing happens,
// and the request stays for a later call.
void MainWindow::CloseIfRequested() {
    if (closeRequested_ && !bus_->Busy()) close();
}

// --- construction -----------------------------------------------------------------------

MainWindow::MainWindow(MainWindowDeps deps, QWidget* parent)
    : QMainWindow(parent), deps_(std::move(deps)) {
    // This name lets control("Fo") return the window itself.
    setObjectName(QStringLiteral("Fo"));
    // The order matters: the driver is built on the picture and the engine on the driver, so each
    // must exist before the next is made.
    kep1Picture_ = std::make_unique<platform::QtPicture>();
    bus_ = std::make_unique<bus::BusDriver>(state_, deps_.MSComm1, *kep1Picture_, deps_.toolkit);
    engine_ = std::make_unique<sequences::SequenceEngine>(state_, *bus_, *this);
    setWindowIcon(MakeIcon());
    // A minimise button, no maximise button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // ConnectEvents uses the pointers that the two Build methods fill in, and Form_Load writes to
    // the finished controls, so these four calls keep their order.
    BuildMenus();
    BuildControls();
    ConnectEvents();
    deps_.timer.onTick = [this] { Guarded([this] { Timer_Timer(); }); };
    Form_Load();
}

// onTick captures this, so it is cleared and the timer stopped before the members go; a later tick
// would otherwise call into a destroyed window.
MainWindow::~MainWindow() {
    deps_.timer.onTick = nullptr;
    deps_.timer.setEnabled(false);
}

// Creates the menus first and the items second, because an item looks up its menu by name. An item
// naming a menu that is not in kMenus makes at() throw.
void MainWindow::BuildMenus() {
    std::map<std::string_view, QMenu*> menus;
    for (const auto& m : layout::kMenus) {
        // The window is the parent even of Rep1, which is not put in the menu bar; this gives it
        // an owner and lets findChild below find it.
        auto* menu = new QMenu(Q(m.caption), this);
        menu->setObjectName(Q(m.name));
        if (m.visible) menuBar()->addMenu(menu);
        menus[m.name] = menu;
    }
    for (const auto& item : layout::kMenuItems) {
        QMenu* menu = menus.at(item.menu);
        // addSeparator returns an action too, so separators get an object name and a member
        // pointer like the other items.
        QAction* action = item.caption == "-" ? menu->addSeparator() : menu->addAction(Q(item.caption));
        action->setObjectName(Q(item.name));
    }
    // Both lookups go by object name, so a name here must match the table letter for letter;
    // findChild returns null for one that does not.
    auto menu = [this](const char* name) { return findChild<QMenu*>(QString::fromLatin1(name)); };
    auto item = [this](const char* name) { return findChild<QAction*>(QString::fromLatin1(name)); };
    Mfile = menu("Mfile");
    Msetup = menu("Msetup");
    Anal = menu("Anal");
    Rep1 = menu("Rep1");
    Mfile_open = item("Mfile_open");
    Mfile_save = item("Mfile_save");
    Mf3 = item("Mf3");
    Fexport = item("Fexport");
    Mf2 = item("Mf2");
    Mfile_about = item("Mfile_about");
    Filval = item("Filval");
    Mfile_exit = item("Mfile_exit");
    Mset_micro = item("Mset_micro");
    Mset_start = item("Mset_start");
    Mset_reset = item("Mset_reset");
    Msetval2 = item("Msetval2");
    Mset_asoc = item("Mset_asoc");
    Mset_Test = item("Mset_Test");
    Mset_timer = item("Mset_timer");
    Mset_port = item("Mset_port");
    Anal_be = item("Anal_be");
    Mset_Device = item("Mset_Device");
    Anal_1 = item("Anal_1");
    Anal_exp = item("Anal_exp");
    Rep_Clear = item("Rep_Clear");
    Rep_export = item("Rep_export");
    Rep_exp = item("Rep_exp");
    // These three carry marks that the rest of the window reads as settings. They start unchecked;
    // Form_Load sets them from the stored settings.
    for (QAction* checkable : {Mset_micro, Mset_start, Anal_be}) {
        checkable->setCheckable(true);
        checkable->setChecked(false);
    }
}

// Walks kControls once, creates a widget per entry by its kind, then applies the common steps
// after the switch: name, place, tip, focus. The member pointers are filled in at the end from the
// map of names.
void MainWindow::BuildControls() {
    using layout::Kind;
    using layout::Px;
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    // Px gives 8328 / 12 = 694 by 7128 / 12 = 594 pixels, fixed, so the twip positions of the
    // table hold.
    client_->setFixedSize(Px(layout::kClientWidthTwips), Px(layout::kClientHeightTwips));
    setCentralWidget(client_);
    // This group alone keeps the four Non-Stop options exclusive. setNoffValue relies on being
    // able to switch that off for a moment.
    nonStopGroup_ = new QButtonGroup(this);
    nonStopGroup_->setExclusive(true);

    QFont smallBold = font();
    smallBold.setBold(true);
    smallBold.setPixelSize(layout::kSmallBoldPixels);

    std::map<std::string_view, QWidget*> made;
    std::vector<std::pair<int, QWidget*>> tabOrder;
    for (const auto& c : layout::kControls) {
        // at() throws if a child stands in the table before its frame, so a frame must come first.
        QWidget* parent = c.parent.empty() ? client_ : made.at(c.parent);
        // Not const: the picture case replaces it with a place relative to its border.
        QRect rect(Px(c.left), Px(c.top), Px(c.width), Px(c.height));
        QWidget* w = nullptr;
        bool takesFocus = false;
        switch (c.kind) {
        case Kind::Frame:
            w = new QGroupBox(Q(c.caption), parent);
            break;
        case Kind::Label:
        case Kind::AutoLabel:
        case Kind::BorderLabel:
        case Kind::AckLabel:
        case Kind::ValueLabel: {
            auto* label = new QLabel(Q(c.caption), parent);
            // Captions can hold text from a note; as plain text, something like "<b>" shows as
            // typed and is not taken as formatting.
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            // This property is read again after the switch and in SetCaption, so these labels are
            // fitted to their text at the start and after each caption change made there. The
            // width and height in the table give way to that.
            if (c.kind == Kind::AutoLabel || c.kind == Kind::ValueLabel) label->setProperty("autoSize", true);
            if (c.kind == Kind::BorderLabel) {
                label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
                label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            }
            if (c.kind == Kind::AckLabel || c.kind == Kind::ValueLabel) {
                QPalette pal = label->palette();
                const bool ack = c.kind == Kind::AckLabel;
                pal.setColor(QPalette::Window, ToColor(ack ? layout::kAckBack : layout::kValueBack));
                pal.setColor(QPalette::WindowText, ToColor(ack ? layout::kAckText : layout::kValueText));
                label->setPalette(pal);
                // A QLabel does not paint its Window colour by itself; without this the back
                // colours set above would not show.
                label->setAutoFillBackground(true);
            }
            if (c.kind == Kind::AckLabel) {
                // Overrides the left and top alignment given to the labels above.
                label->setAlignment(Qt::AlignCenter);
                label->setFont(smallBold);
            }
            w = label;
            break;
        }
        case Kind::Combo: {
            auto* box = new QComboBox(parent);
            box->setEditable(true);
            // Without this, Enter in an editable box would add the typed text to its list.
            box->setInsertPolicy(QComboBox::NoInsert);
            box->setDuplicatesEnabled(true);
            // No completion: the box holds what was typed, letter for letter.
            box->setCompleter(nullptr);
            // The box, not its line edit, holds the focus (the line edit's focus proxy) and
            // hands each key on to the line edit by a direct call that no filter on the
            // line edit sees, so the keys are watched on the box.
            box->installEventFilter(this);
            // A combo box takes the focus by the wheel, which would let a wheel over it
            // pass the focus test in eventFilter: the wheel gives it no focus.
            box->setFocusPolicy(Qt::StrongFocus);
            w = box;
            takesFocus = true;
            break;
        }
        case Kind::Button:
        case Kind::PowerButton: {
            auto* button = c.kind == Kind::PowerButton ? new PowerButton(Q(c.caption), parent)
                                                       : new QPushButton(Q(c.caption), parent);
            button->setAutoDefault(false);
            // Enter clicks the button that has the focus (watched in eventFilter).
            button->installEventFilter(this);
            // PowerG_Click later changes just the Button colour, so the black text set here stays
            // for both power states.
            if (c.kind == Kind::PowerButton) {
                QPalette pal = button->palette();
                pal.setColor(QPalette::Button, ToColor(layout::kPowerOffBack));
                pal.setColor(QPalette::ButtonText, Qt::black);
                button->setPalette(pal);
            }
            w = button;
            takesFocus = true;
            break;
        }
        case Kind::ResultText:
            w = new ResultBox(parent);
            takesFocus = true;
            break;
        case Kind::Option: {
            auto* option = new QRadioButton(Q(c.caption), parent);
            // Leaves exclusiveness to nonStopGroup_; with the button's own automatic rule on, the
            // siblings in the frame would also uncheck one another.
            option->setAutoExclusive(false);
            nonStopGroup_->addButton(option);
            w = option;
            takesFocus = true;
            break;
        }
        case Kind::Progress: {
            auto* bar = new QProgressBar(parent);
            // The same 0 to 255 that setAnalogBeValue clamps to. The number itself is shown by the
            // label Analog_be_sz.
            bar->setRange(0, 255);
            bar->setValue(0);
            bar->setTextVisible(false);
            w = bar;
            break;
        }
        case Kind::Slider: {
            auto* slider = new QSlider(Qt::Horizontal, parent);
            slider->setRange(0, 255);
            slider->setValue(0);
            slider->setSingleStep(1);
            // Page step and tick distance are both 16, so one page step moves the slider by one
            // tick.
            slider->setPageStep(16);
            slider->setTickPosition(QSlider::TicksBelow);
            slider->setTickInterval(16);
            w = slider;
            takesFocus = true;
            break;
        }
        case Kind::Picture: {
            // A sunken border of two pixels around the 667 x 47 strip.
            auto* border = new QFrame(parent);
            // The border has its own name, so looking up "Kep1" gives the view inside it.
            border->setObjectName(QStringLiteral("Kep1Border"));
            border->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            border->setLineWidth(2);
            border->setGeometry(rect);
            auto* view = new platform::Kep1View(*kep1Picture_, border);
            // Relative to the border: the entry is 8052 / 12 = 671 by 612 / 12 = 51 pixels, and
            // two pixels of line on each side leave 667 by 47.
            view->setGeometry(2, 2, platform::QtPicture::kWidth, platform::QtPicture::kHeight);
            view->setFocusPolicy(Qt::TabFocus);
            w = view;
            // The common setGeometry after the switch would otherwise move the view to the place
            // of its border, counted from inside that border.
            rect = view->geometry();
            takesFocus = true;
            break;
        }
        case Kind::StatusBar:
            w = new StatusBar(parent);
            break;
        }
        w->setObjectName(Q(c.name));
        w->setGeometry(rect);
        if (!c.toolTip.empty()) w->setToolTip(Q(c.toolTip));
        // A control in a frame whose tip is empty shows no tip, not its frame's.
        if (!c.parent.empty() && c.kind != Kind::Frame) {
            // eventFilter reads this mark. Boxes and buttons have had the filter installed
            // already; installing the same filter again just moves it to the front, so an event
            // still passes it once.
            w->setProperty(kOwnTipOnly, true);
            w->installEventFilter(this);
        }
        // Has to come after setGeometry, which would put the table's size back.
        if (w->property("autoSize").toBool()) w->adjustSize();
        // Controls that take focus are collected with their tab number; the others are closed to
        // focus, so Tab and clicks pass them by.
        if (takesFocus && c.tab != layout::kNoTab) tabOrder.emplace_back(c.tab, w);
        else if (!takesFocus) w->setFocusPolicy(Qt::NoFocus);
        made[c.name] = w;
    }
    // The table is in order of position, not of tabbing, so the entries are sorted by tab number
    // first. Each setTabOrder call links one pair, and going upwards joins them into one chain: C1
    // (1), C2 (2), up to Kep1 (40) and Note (41).
    std::sort(tabOrder.begin(), tabOrder.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);

    // at() throws for a name the table lacks. The casts below are not checked at run time: an
    // entry's kind must go on creating the type named here, so changing a kind in kControls means
    // changing its line below.
    auto take = [&made](const char* name) { return made.at(name); };
    Frame1 = static_cast<QGroupBox*>(take("Frame1"));
    Label3 = static_cast<QLabel*>(take("Label3"));
    C1 = static_cast<QComboBox*>(take("C1"));
    Label4 = static_cast<QLabel*>(take("Label4"));
    C2 = static_cast<QComboBox*>(take("C2"));
    Label6 = static_cast<QLabel*>(take("Label6"));
    C3 = static_cast<QComboBox*>(take("C3"));
    Label7 = static_cast<QLabel*>(take("Label7"));
    C4 = static_cast<QComboBox*>(take("C4"));
    Label8 = static_cast<QLabel*>(take("Label8"));
    Go1 = static_cast<QPushButton*>(take("Go1"));
    Frame2 = static_cast<QGroupBox*>(take("Frame2"));
    Label10 = static_cast<QLabel*>(take("Label10"));
    D1 = static_cast<QComboBox*>(take("D1"));
    Label11 = static_cast<QLabel*>(take("Label11"));
    D2 = static_cast<QComboBox*>(take("D2"));
    Label12 = static_cast<QLabel*>(take("Label12"));
    D3 = static_cast<QComboBox*>(take("D3"));
    Label13 = static_cast<QLabel*>(take("Label13"));
    D4 = static_cast<QComboBox*>(take("D4"));
    Label14 = static_cast<QLabel*>(take("Label14"));
    Go2 = static_cast<QPushButton*>(take("Go2"));
    Cl1 = static_cast<QPushButton*>(take("Cl1"));
    Cl2 = static_cast<QPushButton*>(take("Cl2"));
    Note = static_cast<QPushButton*>(take("Note"));
    Label1 = static_cast<QLabel*>(take("Label1"));
    Label2 = static_cast<QLabel*>(take("Label2"));
    Dump1 = static_cast<ResultBox*>(take("Dump1"));
    Hex1 = static_cast<ResultBox*>(take("Hex1"));
    Dump2 = static_cast<ResultBox*>(take("Dump2"));
    Hex2 = static_cast<ResultBox*>(take("Hex2"));
    Frame3 = static_cast<QGroupBox*>(take("Frame3"));
    Noff = static_cast<QRadioButton*>(take("Noff"));
    Ns1 = static_cast<QRadioButton*>(take("Ns1"));
    Ns2 = static_cast<QRadioButton*>(take("Ns2"));
    Ns12 = static_cast<QRadioButton*>(take("Ns12"));
    PowerG = static_cast<QPushButton*>(take("PowerG"));
    Megjegyzes = static_cast<QLabel*>(take("Megjegyzes"));
    Analog_be_sz = static_cast<QLabel*>(take("Analog_be_sz"));
    Analog_be = static_cast<QProgressBar*>(take("Analog_be"));
    Analog_ki = static_cast<QSlider*>(take("Analog_ki"));
    Kep1Box = static_cast<platform::Kep1View*>(take("Kep1"));
    Status = static_cast<StatusBar*>(take("Status"));
    // The note label lies directly in the client area, so the loop gave it no filter; eventFilter
    // needs one here to see the double click.
    Megjegyzes->installEventFilter(this);
    C1->setFocus();
}

// Connects the signals to the handlers and decides which of them go through Guarded.
void MainWindow::ConnectEvents() {
    connect(PowerG, &QPushButton::clicked, this, [this] { Guarded([this] { PowerG_Click(); }); });
    connect(Go1, &QPushButton::clicked, this, [this] { Guarded([this] { Go1_Click(); }); });
    connect(Go2, &QPushButton::clicked, this, [this] { Guarded([this] { Go2_Click(); }); });
    // The four options and the two Clear buttons are not guarded. Their handlers change the mode,
    // the timer or the result boxes without calling the driver, so Non-Stop can be switched off
    // while a run is handling pending events.
    connect(Noff, &QRadioButton::clicked, this, [this] { Noff_Click(); });
    connect(Ns1, &QRadioButton::clicked, this, [this] { Ns1_Click(); });
    connect(Ns2, &QRadioButton::clicked, this, [this] { Ns2_Click(); });
    connect(Ns12, &QRadioButton::clicked, this, [this] { Ns12_Click(); });
    connect(Cl1, &QPushButton::clicked, this, [this] { Cl1_Click(); });
    connect(Cl2, &QPushButton::clicked, this, [this] { Cl2_Click(); });
    connect(Note, &QPushButton::clicked, this, [this] { Note_Click(); });

    // Change and Click of the command boxes 1 to 3 (boxes 4 have none).
    for (int seq = 1; seq <= 2; ++seq)
        for (int slot = 1; slot <= 3; ++slot) {
            // The lambdas copy seq and slot; the loop variables are gone by the time a signal
            // arrives.
            QComboBox* box = CommandBox(seq, slot);
            connect(box, &QComboBox::editTextChanged, this, [this, seq, slot] { RaiseChange(seq, slot); });
            // activated comes when the user picks an entry, not when code sets the index, which is
            // why setCommandListIndex calls RaiseClick itself.
            connect(box, qOverload<int>(&QComboBox::activated), this, [this, seq, slot] { RaiseClick(seq, slot); });
        }

    connect(Status, &StatusBar::PanelDblClick, this,
            [this](StatusPanel* panel) { Guarded([this, panel] { Status_PanelDblClick(*panel); }); });
    connect(Kep1Box, &platform::Kep1View::mouseUp, this, [this](int button, QPoint globalPos) {
        // The signal carries a screen position, while the handler takes one inside the view.
        const QPoint local = Kep1Box->mapFromGlobal(globalPos);
        const auto mods = QGuiApplication::keyboardModifiers();
        // Packs the keys into one number: Shift 1, Ctrl 2, Alt 4, so Ctrl with Shift gives 3.
        const int shift = (mods & Qt::ShiftModifier ? 1 : 0) | (mods & Qt::ControlModifier ? 2 : 0) |
                          (mods & Qt::AltModifier ? 4 : 0);
        Kep1_MouseUp(button, shift, static_cast<float>(local.x()), static_cast<float>(local.y()));
    });

    // Menu items. Qt flips a checkable item's mark on its own; the handlers set the
    // marks themselves, so the flip is undone first.
    auto onItem = [this](QAction* item, auto handler, bool guarded) {
        connect(item, &QAction::triggered, this, [this, item, handler, guarded] {
            // Mset_micro_Click and Mset_start_Click flip the mark themselves because they can also
            // be called without a menu click; leaving Qt's flip in place would cancel theirs.
            if (item->isCheckable()) item->setChecked(!item->isChecked());
            if (guarded)
                Guarded([this, handler] { (this->*handler)(); });
            else
                (this->*handler)();
        });
    };
    onItem(Mfile_open, &MainWindow::Mfile_open_Click, true);
    onItem(Mfile_save, &MainWindow::Mfile_save_Click, true);
    onItem(Fexport, &MainWindow::Fexport_Click, true);
    onItem(Mfile_about, &MainWindow::Mfile_about_Click, false);
    // Exit is a close: during a run it is kept until the run ends (closeEvent).
    onItem(Mfile_exit, &MainWindow::Mfile_exit_Click, false);
    onItem(Mset_micro, &MainWindow::Mset_micro_Click, true);
    onItem(Mset_start, &MainWindow::Mset_start_Click, false);
    onItem(Mset_reset, &MainWindow::Mset_reset_Click, false);
    onItem(Mset_asoc, &MainWindow::Mset_asoc_Click, false);
    onItem(Mset_Test, &MainWindow::Mset_Test_Click, true);
    onItem(Mset_timer, &MainWindow::Mset_timer_Click, false);
    onItem(Mset_port, &MainWindow::Mset_port_Click, true);
    onItem(Anal_be, &MainWindow::Anal_be_Click, false);
    onItem(Mset_Device, &MainWindow::Mset_Device_Click, true);
    onItem(Anal_exp, &MainWindow::Anal_exp_Click, false);
    onItem(Rep_Clear, &MainWindow::Rep_Clear_Click, false);
    onItem(Rep_export, &MainWindow::Rep_export_Click, true);
    onItem(Rep_exp, &MainWindow::Rep_exp_Click, false);
}

// Sees events of the command boxes, the buttons, the controls inside frames and the note label
// before they do. Returning true keeps the event from the control, false lets it through.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick && watched == Megjegyzes) {
        Megjegyzes_DblClick();
        return true;
    }
    if (event->type() == QEvent::ToolTip && watched->property(kOwnTipOnly).toBool() &&
        static_cast<QWidget*>(watched)->toolTip().isEmpty()) {
        // Qt would hand the request on to the frame, which shows its own tip.
        QToolTip::hideText();
        return true;
    }
    if (event->type() == QEvent::Wheel) {
        // Scrolling over the window must not edit the sequences: a command box takes the
        // wheel only while it has the focus.
        auto* box = qobject_cast<QComboBox*>(watched);
        if (box && !box->hasFocus()) {   // only the command boxes are watched
            // Marks the wheel event as unhandled, so Qt can offer it to the parent, while
            // returning true still keeps it from the box.
            event->ignore();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        if (auto* button = qobject_cast<QPushButton*>(watched)) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            // Enter on the number pad carries KeypadModifier, which is masked out so that both
            // Enter keys count. With Shift, Ctrl or Alt held it is no click.
            if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                // One click per press: a held key does not repeat a run.
                if (!key->isAutoRepeat()) button->click();
                return true;
            }
            // Other keys go on to the button, so Space still presses it in Qt's usual way.
            return false;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        for (int seq = 1; seq <= 2; ++seq)
            for (int slot = 1; slot <= 4; ++slot) {
                // Finds which of the eight boxes got the key; a key of some other watched control
                // falls out of both loops to the base class.
                QComboBox* box = CommandBox(seq, slot);
                if (watched != box) continue;
                auto* key = static_cast<QKeyEvent*>(event);
                // Both Enter keys become 13 and other keys the code of their first character. Keys
                // without text, such as the arrows, stay 0 and go straight to the box.
                int keyAscii = 0;
                if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                    keyAscii = 13;
                else if (!key->text().isEmpty())
                    keyAscii = key->text().at(0).unicode();
                if (keyAscii == 0) return false;
                // Enter does not pass through Guarded, so the busy test is made here; the box
                // still gets the key.
                if (keyAscii == 13 && bus_->Busy()) return false;   // no run inside a run
                // The handlers take keyAscii by reference and may set it to 0 to cancel the key,
                // so the original value is kept for the two tests after the switch.
                const int typed = keyAscii;
                // Sequence and slot become one two-digit number: 23 is sequence 2, slot 3. The
                // default stands for 24.
                switch (seq * 10 + slot) {
                case 11: C1_KeyPress(keyAscii); break;
                case 12: C2_KeyPress(keyAscii); break;
                case 13: C3_KeyPress(keyAscii); break;
                case 14: C4_KeyPress(keyAscii); break;
                case 21: D1_KeyPress(keyAscii); break;
                case 22: D2_KeyPress(keyAscii); break;
                case 23: D3_KeyPress(keyAscii); break;
                default: D4_KeyPress(keyAscii); break;
                }
                // Enter may have run a sequence outside Guarded, so a close request kept during
                // that run is carried out here.
                if (typed == 13) CloseIfRequested();
                // The key reaches the box unless a handler cancelled it.
                return keyAscii == 0 && typed != 0;
            }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (bus_->Busy()) {
        // Closing inside a run's pending-events pass would pull the window out from under
        // the run: the request is kept and carried out when the run has ended.
        closeRequested_ = true;
        event->ignore();
        return;
    }
    closeRequested_ = false;
    // unloaded_ is set by Form_Unload, so a second close does not save the settings or close the
    // port again.
    if (!unloaded_) Form_Unload();
    event->accept();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // When the window is shown again later, the selection the user left is not touched.
    if (shownBefore_) return;
    shownBefore_ = true;
    // The focus starts in C1 with its text selected, as when Tab enters a box, so that
    // what is typed first replaces "Stop".
    if (focusWidget() == C1) C1->lineEdit()->selectAll();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

// --- small helpers -------------------------------------------------------------------------

QObject* MainWindow::control(std::string_view name) const {
    const QString n = Q(name);
    // findChild searches below the window, not the window itself, so its own name is tested first.
    // A name that fits nothing gives null.
    if (objectName() == n) return const_cast<MainWindow*>(this);
    return findChild<QObject*>(n);
}

// Maps sequence 1 or 2 and slot 1 to 4 to a box, and gives null outside those ranges. For sequence
// 2, slot 3 the index is (2 - 1) * 4 + 3 - 1 = 6, which is D3.
QComboBox* MainWindow::CommandBox(int sequence, int slot) const {
    static constexpr int kSlots = 4;
    const std::array<QComboBox*, 8> boxes{C1, C2, C3, C4, D1, D2, D3, D4};
    if (sequence < 1 || sequence > 2 || slot < 1 || slot > kSlots) return nullptr;
    return boxes[static_cast<std::size_t>((sequence - 1) * kSlots + slot - 1)];
}

ResultBox* MainWindow::Result(sequences::ResultBox box) const {
    switch (box) {
    case sequences::ResultBox::Hex1: return Hex1;
    case sequences::ResultBox::Dump1: return Dump1;
    case sequences::ResultBox::Hex2: return Hex2;
    case sequences::ResultBox::Dump2: return Dump2;
    }
    // The switch covers the four boxes; a value outside them ends up at Dump1, so callers need no
    // null test.
    return Dump1;
}

// Used both by the boxes' own signal and by setCommandText, so a text set by code has the same
// effect as one typed in.
void MainWindow::RaiseChange(int sequence, int slot) {
    switch (sequence * 10 + slot) {
    case 11: C1_Change(); break;
    case 12: C2_Change(); break;
    case 13: C3_Change(); break;
    case 21: D1_Change(); break;
    case 22: D2_Change(); break;
    case 23: D3_Change(); break;
    default: break;   // boxes 4 have no Change handler
    }
}

void MainWindow::RaiseClick(int sequence, int slot) {
    switch (sequence * 10 + slot) {
    case 11: C1_Click(); break;
    case 12: C2_Click(); break;
    case 13: C3_Click(); break;
    case 21: D1_Click(); break;
    case 22: D2_Click(); break;
    case 23: D3_Click(); break;
    default: break;   // boxes 4 have no Click handler
    }
}

// Selects a list entry from code and then raises Click once. The signals are blocked meanwhile, so
// the text change does not raise Change as well.
void MainWindow::setCommandListIndex(int sequence, int slot, int index) {
    QComboBox* box = CommandBox(sequence, slot);
    if (!box) return;
    {
        const QSignalBlocker block(box);
        box->setCurrentIndex(index);
        // Needed when index is already the current one: setCurrentIndex then changes nothing, and
        // a text typed over the entry would stay in the box.
        if (index >= 0 && index < box->count()) box->setEditText(box->itemText(index));
    }
    RaiseClick(sequence, slot);
}

void MainWindow::SetChecked(QAction* item, bool checked) { item->setChecked(checked); }

// Labels marked autoSize are fitted to the new text. Setting the text directly would leave the old
// size and could cut the caption off.
void MainWindow::SetCaption(QLabel* label, const std::string& caption) {
    label->setText(QString::fromStdString(caption));
    if (label->property("autoSize").toBool()) label->adjustSize();
}

// Status_PanelDblClick recognises the port panel by this exact text, so a change of wording has to
// be made there too.
std::string MainWindow::PortPanelText() const { return "Port:" + NumberText(std::int64_t{state_.PortNumber}); }

std::string MainWindow::TimerPanelText() const {
    return NumberText(std::int64_t{deps_.timer.Interval()}) + "mS";
}

// The timer refuses an interval by throwing a ToolkitError; this turns it into false and hands the
// code over if the caller asked for it.
bool MainWindow::SetTimerInterval(std::int32_t ms, int* errorCode) {
    try {
        deps_.timer.setInterval(ms);
        return true;
    } catch (const platform::ToolkitError& e) {
        if (errorCode) *errorCode = e.code();
        return false;
    }
}

std::string MainWindow::CaptionText() const {
    const auto& app = deps_.appInfo;
    return "I2C/Microwire Vantorel V" + NumberText(std::int64_t{app.Major}) + "." +
           NumberText(std::int64_t{app.Minor}) + "." + NumberText(std::int64_t{app.Revision}) + " : " +
           state_.CommandFileTitle;
}

// The title bar does not follow CommandFileTitle by itself, so this must be called after that text
// changes.
void MainWindow::RebuildCaption() { setWindowTitle(platform::ToWindowTitle(CaptionText())); }

void MainWindow::ShowNote() {
    // The label shows one line of the note; a note of megabytes would only cost memory and
    // layout time there, so it gets the note's first characters. The note itself stays whole.
    const std::string& note = state_.NoteText;
    // end always lies between two characters, so the cut cannot split one. For "é", bytes C3 A9,
    // the first step passes C3 and the inner loop passes A9, because A9 & C0 is 80.
    std::size_t end = 0;
    for (std::size_t chars = 0; end < note.size() && chars < kNoteLabelChars; ++chars) {
        ++end;   // past one UTF-8 character: its lead byte and continuation bytes
        while (end < note.size() && (static_cast<unsigned char>(note[end]) & 0xC0) == 0x80) ++end;
    }
    SetCaption(Megjegyzes, "Note: " + note.substr(0, end));
}

// Shows the state in the tips and in panel 10 but leaves state_.StartBit alone; the callers set
// that themselves.
void MainWindow::ShowStartBit(bool on) {
    const QString tip = on ? QStringLiteral("Start bit ON (1)") : QStringLiteral("Start bit OFF");
    Label3->setToolTip(tip);
    Label10->setToolTip(tip);
    Status->setPanelText(10, on ? "S:ON" : "S:OFF");
}

void MainWindow::setNoffValue(bool value) {
    if (value) {
        Noff->setChecked(true);
        // setChecked does not emit clicked, so the handler is called here to set the mode to 0 and
        // stop the timer.
        Noff_Click();
        return;
    }
    // An exclusive group does not let its checked button be unchecked, so the rule is lifted for
    // this one step. No option may be checked afterwards, and the mode and the timer stay as they
    // were.
    nonStopGroup_->setExclusive(false);
    Noff->setChecked(false);
    nonStopGroup_->setExclusive(true);
}

static std::string ResetText(std::uint8_t n) {
    return ResetTimeText(n, QLocale::system().decimalPoint().toStdString());
}

// --- looks ----------------------------------------------------------------------------------

void MainWindow::ApplyMicrowireLook() {
    // Status_PanelDblClick looks for this text and for "I2C", so it is more than a display.
    Status->setPanelText(9, "Microwire");
    for (QLabel* l : {Label4, Label6, Label7}) SetCaption(l, "+");
    SetCaption(Label8, "Stop");
    for (QLabel* l : {Label11, Label12, Label13}) SetCaption(l, "+");
    SetCaption(Label14, "Stop");
    // The tips speak of an acknowledge, which this look replaces by "+" and "Stop". With an empty
    // tip, eventFilter also keeps the frame's tip from showing.
    for (QLabel* l : {Label4, Label6, Label7, Label11, Label12, Label13, Label8, Label14}) l->setToolTip(QString());
    Mset_reset->setEnabled(true);
    Mset_Device->setEnabled(false);
    Mset_start->setEnabled(true);
    Status->setPanelEnabled(11, true);
    Status->setPanelEnabled(10, true);
    // The menu mark is the source here and state_.StartBit follows it. ApplyIicLook leaves the
    // mark alone, so the choice comes back on return from I2C.
    const bool on = Mset_start->isChecked();
    ShowStartBit(on);
    state_.StartBit = bus::ToVb(on);
}

// Counterpart of ApplyMicrowireLook: what one of them enables or labels, the other must set back,
// since switching calls just one of the two.
void MainWindow::ApplyIicLook() {
    Status->setPanelText(9, "I2C");
    for (QLabel* l : {Label4, Label6, Label7}) SetCaption(l, "A");
    SetCaption(Label8, "A Stop");
    for (QLabel* l : {Label11, Label12, Label13}) SetCaption(l, "A");
    SetCaption(Label14, "A Stop");
    for (QLabel* l : {Label4, Label6, Label7, Label11, Label12, Label13})
        l->setToolTip(QStringLiteral("Acknowledge"));
    for (QLabel* l : {Label8, Label14}) l->setToolTip(QStringLiteral("Acknowledge & Stop"));
    Mset_reset->setEnabled(false);
    Mset_Device->setEnabled(true);
    Mset_start->setEnabled(false);
    Status->setPanelEnabled(11, false);
    Status->setPanelEnabled(10, false);
    Label3->setToolTip(QString());
    Label10->setToolTip(QString());
}

// --- start-up and shut-down ---------------------------------------------------------------

void MainWindow::Form_Load() {
    state_.CommandFileTitle = "No Title";
    state_.NoteText = " ";
    ShowNote();
    RebuildCaption();

    const std::string micro = deps_.settings.GetSetting(kSettingsApp, kSettingsSection, "Microwire", "0");
    // Two tests: the text must be a number as a whole, and its value must be 1. "1x" fails the
    // first, whatever ParseNumber makes of it.
    const bool microwire = IsWholeNumberText(micro) && sequences::ParseNumber(micro).value == 1.0;
    // Mset_micro_Click flips the mark, which is still unchecked from BuildMenus, so it ends up
    // checked and the Microwire look is applied.
    if (microwire)
        Mset_micro_Click();
    else
        ApplyIicLook();

    // Comes after the choice of function, because it tests the Mset_micro mark to decide whether
    // to set the start bit's mark and tips.
    SettingsInitializer();

    // The panels read the interval and the port number, so they are filled after the settings have
    // been read.
    Status->setPanelText(8, TimerPanelText());
    Status->setPanelText(1, PortPanelText());
    Status->setPanelText(2, "Sequence 1: Stop");
    Status->setPanelText(3, "Sequence 2: Stop");
    // Also runs Noff_Click, so the program starts with mode 0 and the timer off.
    SelectNoff();
    Status->setPanelText(11, ResetText(state_.ResetTime));

    // Gives each of the eight boxes the same list. SettingsInitializer must have filled
    // CommandNames by now.
    for (const std::string& name : state_.CommandNames)
        for (int seq = 1; seq <= 2; ++seq)
            for (int slot = 1; slot <= 4; ++slot) {
                QComboBox* box = CommandBox(seq, slot);
                const QSignalBlocker block(box);   // adding an item is no edit of the text
                box->addItem(QString::fromStdString(name));
            }
    // Entry 0 is "Stop". The calls end in CommandChainUpdater, so afterwards C1 and D1 are enabled
    // and the boxes behind them are not.
    for (int seq = 1; seq <= 2; ++seq)
        for (int slot = 1; slot <= 4; ++slot) setCommandListIndex(seq, slot, 0);

    try {
        deps_.MSComm1.setCommPort(state_.PortNumber);
    } catch (const std::exception&) {
        // A number the control does not take shows up when the power is switched on.
    }

    // Comes last, when the boxes, panels and state have their starting values.
    LoadCommandLineFile();
}

void MainWindow::SettingsInitializer() {
    auto setting = [this](std::string_view key, std::string_view def) {
        return deps_.settings.GetSetting(kSettingsApp, kSettingsSection, key, def);
    };
    state_.NonStopMode = 0;
    for (std::size_t i = 0; i < kCommandNames.size(); ++i) state_.CommandNames[i] = kCommandNames[i];
    state_.PowerOn = bus::VbFalse;

    // "Port": the nearest whole number, a half to the even one; a number outside the
    // byte range falls back to the default.
    {
        const auto parsed = sequences::ParseNumber(setting("Port", "1"));
        // A half goes to the even neighbour: "2.5" gives port 2, "3.5" gives 4. This accepts 0 to
        // 255, a wider range than the 1 to 4 of Mset_port_Click.
        const double port = sequences::RoundHalfEven(parsed.value);
        state_.PortNumber = (!parsed.outOfRange && port >= 0 && port <= 255) ? static_cast<std::uint8_t>(port) : 1;
    }
    // "Timer": the same rounding, no range check of the dialog's; a number beyond the
    // 32-bit range or an interval the timer refuses falls back to the default.
    {
        const auto parsed = sequences::ParseNumber(setting("Timer", "1000"));
        const double ms = sequences::RoundHalfEven(parsed.value);
        // Tested before the cast, because converting a double outside the 32-bit range to an
        // integer is undefined in C++. 3000000000, for example, does not fit.
        const bool fits = !parsed.outOfRange && ms >= std::numeric_limits<std::int32_t>::min() &&
                          ms <= std::numeric_limits<std::int32_t>::max();
        // If the number does not fit, the first call with the cast is skipped; if the timer
        // refuses it, that call returns false. Both ways lead to 1000.
        if (!fits || !SetTimerInterval(static_cast<std::int32_t>(ms))) SetTimerInterval(1000);
    }
    // Not among the settings that Form_Unload saves, so it starts at 9 each time.
    state_.ResetTime = 9;

    bus::Picture& kep1 = *kep1Picture_;
    // Print writes at the current position, so this is set first: 40 units left of the middle and
    // a third of the way down.
    kep1.setCurrentX(static_cast<double>(static_cast<float>(kep1.ScaleWidth()) / 2.0f - 40.0f));
    kep1.setCurrentY(static_cast<double>(static_cast<float>(kep1.ScaleHeight()) / 3.0f));
    // Just the exact text "True" counts as on, which is what Form_Unload writes; "true" or "1"
    // would mean off.
    if (setting("Analizis", "True") == "True") {
        state_.ObservationOn = bus::VbTrue;
        // State and mark are set together. Later the mark remembers the user's choice while the
        // state is switched off for a time, as in PowerG_Click.
        SetChecked(Anal_be, true);
        kep1.Print("Analysis ON");
    } else {
        state_.ObservationOn = bus::VbFalse;
        SetChecked(Anal_be, false);
        kep1.Print("Analysis OFF");
    }
    // The two traces lie at 20 and 66 percent of the height; for a height of 47 that is 9.4 and
    // about 31.
    bus_->Plot.DataTraceY = static_cast<float>(kep1.ScaleHeight()) * 0.2f;
    bus_->Plot.ClockTraceY = static_cast<float>(kep1.ScaleHeight()) * 0.66f;

    // If Microwire was chosen, ApplyMicrowireLook has already set StartBit from the mark while
    // that was still unchecked. The stored value replaces it here, and mark and tips follow below.
    state_.StartBit = bus::ToVb(setting("Start", "True") == "True");
    if (Mset_micro->isChecked()) {
        const bool on = state_.StartBit != bus::VbFalse;
        const QString tip = on ? QStringLiteral("Start bit ON (1)") : QStringLiteral("Start bit OFF");
        Label3->setToolTip(tip);
        Label10->setToolTip(tip);
        SetChecked(Mset_start, on);
    }
    Status->setPanelText(10, state_.StartBit ? "S:ON" : "S:OFF");
}

void MainWindow::Form_Unload() {
    // Set first, so that closeEvent does not call this method a second time.
    unloaded_ = true;
    if (state_.PowerOn) bus_->ClosePort();
    // The five keys in one pass over the store, in this order.
    deps_.settings.SaveSettings(kSettingsApp, kSettingsSection,
                                {{"Port", NumberText(std::int64_t{state_.PortNumber})},
                                 {"Timer", NumberText(std::int64_t{deps_.timer.Interval()})},
                                 {"Microwire", Mset_micro->isChecked() ? "1" : "0"},
                                 {"Analizis", state_.ObservationOn ? "True" : "False"},
                                 {"Start", Mset_start->isChecked() ? "True" : "False"}});
}

// --- power, run buttons and the non-stop timer ----------------------------------------------

void MainWindow::PowerG_Click() {
    // Observation is off while the port is opened or closed; the last line of the method brings it
    // back if Anal_be is checked.
    state_.ObservationOn = bus::VbFalse;
    if (state_.PowerOn) {
        state_.PowerOn = bus::VbFalse;
        PowerG->setText(QStringLiteral("Power OFF"));
        QPalette pal = PowerG->palette();
        pal.setColor(QPalette::Button, ToColor(layout::kPowerOffBack));
        PowerG->setPalette(pal);
        // The bus function can be changed only with the power off: the menu item is disabled while
        // it is on, and Status_PanelDblClick tests PowerOn for the same reason.
        Mset_micro->setEnabled(true);
        bus_->ClosePort();
    } else {
        state_.PowerOn = bus::VbTrue;
        Mset_micro->setEnabled(false);
        PowerG->setText(QStringLiteral("Power ON"));
        QPalette pal = PowerG->palette();
        pal.setColor(QPalette::Button, ToColor(layout::kPowerOnBack));
        PowerG->setPalette(pal);
        // The failure messages are modal: nothing else may drive the bus meanwhile.
        const bus::BusDriver::BusyScope busy(*bus_);
        if (Mset_micro->isChecked()) {
            bus_->MwOpenPort(deps_.MSComm1);
        } else {
            if (bus_->OpenPort(deps_.MSComm1) == 1) MsgBox("Error! Not foung free Comm Port!", bus::kMbOkOnly);
            bus_->IicStop();
        }
    }
    if (Anal_be->isChecked()) state_.ObservationOn = bus::VbTrue;
}

// Run by the Go button and by Enter in C1 to C4. With the power off it first acts as a click on
// the power button, and then the Mset_micro mark chooses the engine method.
void MainWindow::Go1_Click() {
    if (!state_.PowerOn) PowerG_Click();
    if (Mset_micro->isChecked())
        engine_->RunMwSequence1();
    else
        engine_->RunIicSequence1();
}

void MainWindow::Go2_Click() {
    if (!state_.PowerOn) PowerG_Click();
    if (Mset_micro->isChecked())
        engine_->RunMwSequence2();
    else
        engine_->RunIicSequence2();
}

// Stops further ticks. When setNoffValue(false) unchecks the option, this handler is not called.
void MainWindow::Noff_Click() {
    if (Noff->isChecked()) state_.NonStopMode = 0;
    deps_.timer.setEnabled(false);
}

// The click itself runs nothing; it sets the mode and starts the timer, and the sequences then run
// from the ticks in Timer_Timer.
void MainWindow::Ns1_Click() {
    if (Ns1->isChecked()) state_.NonStopMode = 1;
    deps_.timer.setEnabled(true);
}

void MainWindow::Ns2_Click() {
    if (Ns2->isChecked()) state_.NonStopMode = 2;
    deps_.timer.setEnabled(true);
}

void MainWindow::Ns12_Click() {
    // 12 stands for sequences 1 and 2 together and is tested as such in Timer_Timer.
    if (Ns12->isChecked()) state_.NonStopMode = 12;
    deps_.timer.setEnabled(true);
}

// Called through Guarded, so a tick that falls into a run still going on is dropped and ticks do
// not pile up when a run takes longer than the interval.
void MainWindow::Timer_Timer() {
    // Mode and function are read once at the start: in mode 12 a change of option during sequence
    // 1 takes effect from the next tick, and both sequences use the same bus function.
    const int mode = state_.NonStopMode;
    if (mode != 1 && mode != 2 && mode != 12) return;
    const bool microwire = Mset_micro->isChecked();
    if (mode == 1 || mode == 12) microwire ? engine_->RunMwSequence1() : engine_->RunIicSequence1();
    if (mode == 2 || mode == 12) microwire ? engine_->RunMwSequence2() : engine_->RunIicSequence2();
}

// --- setup dialogs ---------------------------------------------------------------------------

void MainWindow::Mset_port_Click() {
    if (state_.PowerOn) {
        bus_->ClosePort();
        // PowerOn is true here, so this takes the switch-off branch, which also resets the button
        // and enables Mset_micro again.
        PowerG_Click();
    }
    // Must follow the PowerG_Click call, which sets ObservationOn again from the mark when it
    // ends.
    state_.ObservationOn = bus::VbFalse;
    bool failedBefore = false;
    for (;;) {
        bool cancelled = false;
        const std::string answer =
            deps_.toolkit.InputBox("Serial Port (1,2,3,4)?\r\nActual:" + NumberText(std::int64_t{state_.PortNumber}),
                                   "Port Number Setting.", {}, &cancelled);
        // A cancel before a failed test does not leave the loop; the text that came back is then
        // treated like a typed answer.
        if (cancelled && failedBefore) {
            // The way out after a failed test: port 1, as after a successful one.
            state_.PortNumber = 1;
            deps_.MSComm1.setCommPort(1);
            Status->setPanelText(1, PortPanelText());
            break;
        }
        const auto parsed = sequences::ParseNumber(answer);
        const double port = sequences::WholePart(parsed.value);
        // Anything outside 1 to 4 becomes port 1: "3" gives 3, "7" gives 1.
        state_.PortNumber = (!parsed.outOfRange && port >= 1 && port <= 4) ? static_cast<std::uint8_t>(port) : 1;
        deps_.MSComm1.setCommPort(state_.PortNumber);
        std::int16_t result = 0;
        {
            // While the test has the bus, Guarded drops other events that would use it.
            const bus::BusDriver::BusyScope busy(*bus_);
            // Here 0 means the port opened and 1 that it did not; the stop is sent only on an open
            // port.
            result = bus_->OpenPort(deps_.MSComm1);
            if (result == 0) bus_->IicStop();
        }
        if (result == 1) {
            MsgBox("Error! Not free or valid Comm Port!", bus::kMbOkOnly);
            // The next prompt shows this as the actual port.
            state_.PortNumber = 1;
            failedBefore = true;
            continue;
        }
        Status->setPanelText(1, PortPanelText());
        bus_->ClosePort();
        break;
    }
    if (Anal_be->isChecked()) state_.ObservationOn = bus::VbTrue;
}

void MainWindow::Mset_reset_Click() {
    double result = 0;
    for (;;) {
        const std::string actual = NumberText(std::int64_t{state_.ResetTime});
        const std::string prompt = "Reset Tension [_/T\\_] value (1-9), actual:" + actual + " (" +
                                   FormatHash00(ResetMicroseconds(state_.ResetTime),
                                                QLocale::system().decimalPoint().toStdString()) +
                                   " uS) ?";
        // The current value is offered as the answer, so confirming the box unchanged keeps it.
        const std::string answer = deps_.toolkit.InputBox(prompt, "Mocrowire Reset Setting", actual);
        const auto parsed = sequences::ParseNumber(answer);
        // Infinity makes a number that is out of range fail the test below and bring up the
        // message, like any other wrong value.
        result = parsed.outOfRange ? std::numeric_limits<double>::infinity() : sequences::RoundHalfEven(parsed.value);
        // 0 means keep the current value. "0.5" also ends here, since the half is rounded to the
        // even 0.
        if (result == 0) result = state_.ResetTime;
        if (result >= 1 && result <= 9) break;
        MsgBox("Wrong value!\r\nValid range 1-9 !", bus::kMbOkOnly);
    }
    // The loop lets only 1 to 9 through, so the cast to a byte loses nothing.
    state_.ResetTime = static_cast<std::uint8_t>(result);
    Status->setPanelText(11, ResetText(state_.ResetTime));
}

void MainWindow::Mset_timer_Click() {
    const std::string answer = deps_.toolkit.InputBox(
        "Non-Stop Timer Setting\r\nActual:" + NumberText(std::int64_t{deps_.timer.Interval()}) + "mS",
        "Timer Setting.");
    const auto parsed = sequences::ParseNumber(answer);
    double ms = sequences::WholePart(parsed.value);
    // Values outside 1 to 2000 become 1000: "2500" gives 1000, while "1500" is taken as it is.
    if (parsed.outOfRange || ms < 1 || ms > 2000) ms = 1000;
    // Must come after the range rule, so that an empty answer keeps the current interval even if
    // that came from the settings and lies above 2000.
    if (answer.empty()) ms = deps_.timer.Interval();
    SetTimerInterval(static_cast<std::int32_t>(ms));
    // The same form as TimerPanelText, with which Status_PanelDblClick compares the panel's text.
    Status->setPanelText(8, NumberText(static_cast<std::int64_t>(ms)) + "mS");
}

// --- bus function and start bit -------------------------------------------------------------

void MainWindow::Mset_micro_Click() {
    // Flips the mark itself, because it is called from the menu, from a double click on the panel
    // and from Form_Load; the menu connection takes Qt's own flip back first.
    SetChecked(Mset_micro, !Mset_micro->isChecked());
    if (Mset_micro->isChecked())
        ApplyMicrowireLook();
    else
        ApplyIicLook();
}

void MainWindow::Mset_start_Click() {
    SetChecked(Mset_start, !Mset_start->isChecked());
    const bool on = Mset_start->isChecked();
    ShowStartBit(on);
    state_.StartBit = bus::ToVb(on);
}

// Recognises the panel by the text it shows, not by its number, so the texts written to panels 1,
// 8 and 9 must keep the forms compared here.
void MainWindow::Status_PanelDblClick(const StatusPanel& Panel) {
    const std::string text = Panel.Text();
    if (text == "Port: 1" || text == "Port: 2" || text == "Port: 3" || text == "Port: 4") {
        Mset_port_Click();
        return;
    }
    if (text == "I2C" || text == "Microwire") {
        // With the power on the double click does nothing, in line with the disabled menu item.
        if (!state_.PowerOn) Mset_micro_Click();
        return;
    }
    if (text == TimerPanelText()) Mset_timer_Click();
}

// --- command boxes and the chain --------------------------------------------------------------

void MainWindow::C1_Change() { CommandChainUpdater(); }
void MainWindow::C2_Change() { CommandChainUpdater(); }
void MainWindow::C3_Change() { CommandChainUpdater(); }
void MainWindow::D1_Change() { CommandChainUpdater(); }
void MainWindow::D2_Change() { CommandChainUpdater(); }
void MainWindow::D3_Change() { CommandChainUpdater(); }
void MainWindow::C1_Click() { CommandChainUpdater(); }
void MainWindow::C2_Click() { CommandChainUpdater(); }
void MainWindow::C3_Click() { CommandChainUpdater(); }
void MainWindow::D1_Click() { CommandChainUpdater(); }
void MainWindow::D2_Click() { CommandChainUpdater(); }
void MainWindow::D3_Click() { CommandChainUpdater(); }

// In these handlers 13 is Enter, as eventFilter translates it. They leave KeyAscii unchanged, so
// the key still reaches the box afterwards.
void MainWindow::C1_KeyPress(int& KeyAscii) { if (KeyAscii == 13) Go1_Click(); }
void MainWindow::C2_KeyPress(int& KeyAscii) { if (KeyAscii == 13) Go1_Click(); }
void MainWindow::C3_KeyPress(int& KeyAscii) { if (KeyAscii == 13) Go1_Click(); }
void MainWindow::C4_KeyPress(int& KeyAscii) { if (KeyAscii == 13) Go1_Click(); }
void MainWindow::D1_KeyPress(int& KeyAscii) { if (KeyAscii == 13) Go2_Click(); }
void MainWindow::D2_KeyPress(int& KeyAscii) { if (KeyAscii == 13) Go2_Click(); }
void MainWindow::D3_KeyPress(int& KeyAscii) { if (KeyAscii == 13) Go2_Click(); }
void MainWindow::D4_KeyPress(int& KeyAscii) { if (KeyAscii == 13) Go2_Click(); }

void MainWindow::Cl1_Click() {
    Dump1->clear();
    Hex1->clear();
}

void MainWindow::Cl2_Click() {
    Dump2->clear();
    Hex2->clear();
}

// Enables a box when the one before it is enabled and does not say "Stop". It works out the whole
// chain from the current texts, so it does not matter which box changed.
void MainWindow::CommandChainUpdater() {
    const QString stop = QStringLiteral("Stop");
    // The comparison is exact: "stop" in small letters does not end the chain.
    C2->setEnabled(C1->currentText() != stop);
    D2->setEnabled(D1->currentText() != stop);
    // The row must be worked from left to right, since each step reads the state just set. With
    // "Stop" in C1 and "Dump1" in C2, C2 is disabled, and so C3 is too, although the text of C2
    // alone would allow it.
    C3->setEnabled(C2->currentText() != stop && C2->isEnabled());
    D3->setEnabled(D2->currentText() != stop && D2->isEnabled());
    C4->setEnabled(C3->currentText() != stop && C3->isEnabled());
    D4->setEnabled(D3->currentText() != stop && D3->isEnabled());
}

// --- sequences::RunnerControls -------------------------------------------------------------------

std::string MainWindow::CommandText(int sequence, int slot) {
    QComboBox* box = CommandBox(sequence, slot);
    return box ? box->currentText().toStdString() : std::string();
}

// Sets the text with signals blocked and then raises Change itself, so the chain is updated once
// even when the new text equals the old one.
void MainWindow::setCommandText(int sequence, int slot, const std::string& text) {
    QComboBox* box = CommandBox(sequence, slot);
    if (!box) return;
    {
        const QSignalBlocker block(box);
        box->setEditText(QString::fromStdString(text));
    }
    RaiseChange(sequence, slot);
}

void MainWindow::AppendText(sequences::ResultBox box, std::string_view entry) {
    Result(box)->append(Q(entry));
}

// Keeps the clamped value with its fraction for AnalogBeValue, while the bar shows it rounded: 300
// becomes 255, and 127.5 is kept as such but drawn as 128.
void MainWindow::setAnalogBeValue(float value) {
    analogBeValue_ = std::clamp(value, 0.0f, 255.0f);
    Analog_be->setValue(static_cast<int>(std::lround(analogBeValue_)));
}

float MainWindow::AnalogBeValue() { return analogBeValue_; }

void MainWindow::setAnalogBeSzCaption(const std::string& caption) { SetCaption(Analog_be_sz, caption); }

int MainWindow::AnalogKiValue() { return Analog_ki->value(); }

void MainWindow::setStatusPanelText(int panel, const std::string& text) { Status->setPanelText(panel, text); }

// The same picture object that the bus driver was given and that Kep1Box shows, so what is drawn
// on it belongs to the strip in the window.
bus::Picture& MainWindow::Kep1() { return *kep1Picture_; }

// Lets the engine end Non-Stop running: the option is checked, the mode becomes 0 and the timer
// stops.
void MainWindow::SelectNoff() { setNoffValue(true); }

int MainWindow::MsgBox(std::string_view prompt, int buttons) { return deps_.toolkit.MsgBox(prompt, buttons); }

}  // namespace vantorel::window
