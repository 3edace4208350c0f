#pragma once
// The main window as data: every control with its kind, container, place and size in
// twips, caption, tool tip and tab position; the menus; the status panels. The window
// was drawn on a 120 dot-per-inch screen, where a pixel is 12 twips, and is built at
// that scale on every screen.
#include <array>
#include <string_view>

namespace vantorel::window::layout {

inline constexpr int kTwipsPerPixel = 12;

// Twips to whole pixels, to the nearest pixel.
constexpr int Px(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }

// Client area of the window Fo (below the menu bar).
inline constexpr int kClientWidthTwips = 8328;
inline constexpr int kClientHeightTwips = 7128;
// Outer size the window is held at (frame, caption and menu bar included).
inline constexpr int kOuterWidthTwips = 8445;
inline constexpr int kOuterHeightTwips = 7752;

enum class Kind {
    Frame,          // group box with a caption
    Label,          // keeps its size
    AutoLabel,      // sizes itself to its caption
    AckLabel,       // acknowledge style: grey, orange bold text, centred
    BorderLabel,    // label with a border (the note)
    ValueLabel,     // white label, black text, sizes to its caption (indicator value)
    Combo,          // editable drop-down command box
    Button,         // command button
    PowerButton,    // command button whose back colour shows
    ResultText,     // multi-line read-only result box, wraps at blanks, vertical scroll bar
    Option,         // option button of the Non-Stop group
    Progress,       // horizontal progress bar 0..255
    Slider,         // horizontal slider 0..255
    Picture,        // the observation strip
    StatusBar,      // the eleven panels along the bottom edge
};

inline constexpr int kNoTab = -1;

struct Control {
    std::string_view name;
    Kind kind;
    std::string_view parent;   // "" = the window's client area
    int left, top, width, height;   // twips, relative to the parent
    std::string_view caption;
    std::string_view toolTip;
    int tab;
};

// From the top of the window down; frame children follow their frame.
inline constexpr std::array kControls = {
    Control{"Frame1", Kind::Frame, "", 120, 0, 8052, 852, "Sequence 1", "&hHexa / Xbit serial", 0},
    Control{"Label3", Kind::AutoLabel, "Frame1", 120, 408, 324, 192, "Start", "", 27},
    Control{"C1", Kind::Combo, "Frame1", 600, 360, 1092, 288, "", "Command 1", 1},
    Control{"Label4", Kind::AckLabel, "Frame1", 1656, 408, 396, 192, "A", "Acknowledge", 28},
    Control{"C2", Kind::Combo, "Frame1", 2040, 360, 1092, 288, "", "Command 2", 2},
    Control{"Label6", Kind::AckLabel, "Frame1", 3096, 408, 396, 192, "A", "Acknowledge", 29},
    Control{"C3", Kind::Combo, "Frame1", 3480, 360, 1092, 288, "", "Command 3", 3},
    Control{"Label7", Kind::AckLabel, "Frame1", 4560, 408, 372, 192, "A", "Acknowledge", 30},
    Control{"C4", Kind::Combo, "Frame1", 4920, 360, 1092, 288, "", "Command 4", 4},
    Control{"Label8", Kind::AutoLabel, "Frame1", 6120, 408, 516, 192, "A Stop", "Acknowledge & Stop", 31},
    Control{"Go1", Kind::Button, "Frame1", 7560, 360, 372, 252, "Go", "Run Commands", 5},
    Control{"Frame2", Kind::Frame, "", 120, 960, 8052, 852, "Sequence 2", "&hHexa / Xbit serial", 17},
    Control{"Label10", Kind::AutoLabel, "Frame2", 120, 360, 324, 192, "Start", "", 32},
    Control{"D1", Kind::Combo, "Frame2", 600, 312, 1092, 288, "", "Command 1", 6},
    Control{"Label11", Kind::AckLabel, "Frame2", 1680, 360, 348, 192, "A", "Acknowledge", 33},
    Control{"D2", Kind::Combo, "Frame2", 2040, 312, 1092, 288, "", "Command 2", 7},
    Control{"Label12", Kind::AckLabel, "Frame2", 3120, 360, 348, 192, "A", "Acknowledge", 34},
    Control{"D3", Kind::Combo, "Frame2", 3480, 312, 1092, 288, "", "Command 3", 8},
    Control{"Label13", Kind::AckLabel, "Frame2", 4560, 360, 348, 192, "A", "Acknowledge", 35},
    Control{"D4", Kind::Combo, "Frame2", 4920, 312, 1092, 288, "", "Command 4", 9},
    Control{"Label14", Kind::AutoLabel, "Frame2", 6120, 360, 516, 192, "A Stop", "Acknowledge & Stop", 36},
    Control{"Go2", Kind::Button, "Frame2", 7560, 360, 372, 252, "Go", "Run Commands", 10},
    Control{"Cl1", Kind::Button, "", 2760, 1920, 732, 252, "Clear", "Dump1 Clear", 15},
    Control{"Cl2", Kind::Button, "", 6360, 1920, 732, 252, "Clear", "Dump2 Clear", 16},
    Control{"Note", Kind::Button, "", 7200, 1920, 972, 252, "Note", "Edit Notes", 41},
    Control{"Label1", Kind::Label, "", 120, 2040, 612, 252, "Dump1", "Read to Line", 25},
    Control{"Label2", Kind::Label, "", 3720, 2040, 612, 252, "Dump2", "Read to Line", 26},
    Control{"Dump1", Kind::ResultText, "", 120, 2280, 1935, 2172, "", "", 23},
    Control{"Hex1", Kind::ResultText, "", 2040, 2280, 1452, 2172, "", "", 38},
    Control{"Dump2", Kind::ResultText, "", 3720, 2280, 1935, 2172, "", "", 24},
    Control{"Hex2", Kind::ResultText, "", 5640, 2280, 1452, 2172, "", "", 39},
    Control{"Frame3", Kind::Frame, "", 7200, 2280, 1095, 1332, "Non-Stop", "Timer Function", 18},
    Control{"Noff", Kind::Option, "Frame3", 120, 240, 732, 252, "Off", "", 11},
    Control{"Ns1", Kind::Option, "Frame3", 120, 480, 732, 252, "Seq1", "", 12},
    Control{"Ns2", Kind::Option, "Frame3", 120, 720, 732, 252, "Seq2", "", 13},
    Control{"Ns12", Kind::Option, "Frame3", 120, 960, 855, 252, "Seq12", "", 14},
    Control{"PowerG", Kind::PowerButton, "", 7200, 3840, 972, 612, "Power OFF", "Panel Power ON/OFF", 37},
    Control{"Megjegyzes", Kind::BorderLabel, "", 120, 4560, 8052, 252, "", "Sequences Comment", 42},
    Control{"Analog_be_sz", Kind::ValueLabel, "", 120, 4800, 84, 192, "0", "", 22},
    Control{"Analog_be", Kind::Progress, "", 120, 5040, 8052, 372, "", "Indicator", 21},
    Control{"Analog_ki", Kind::Slider, "", 0, 5520, 8292, 612, "", "Potmeter", 20},
    Control{"Kep1", Kind::Picture, "", 120, 6240, 8052, 612, "", "", 40},
    Control{"Status", Kind::StatusBar, "", 0, 6870, 8325, 255, "", "", 19},
};

// Colours as RGB.
struct Rgb {
    int r, g, b;
};
inline constexpr Rgb kAckBack{128, 128, 128};        // &H808080
inline constexpr Rgb kAckText{255, 128, 0};          // &H0080FF
inline constexpr Rgb kValueBack{255, 255, 255};      // &HFFFFFF
inline constexpr Rgb kValueText{0, 0, 0};            // &H000000
inline constexpr Rgb kPowerOffBack{128, 255, 128};   // &H80FF80, light green
inline constexpr Rgb kPowerOnBack{255, 128, 128};    // &H8080FF, light red

// MS Sans Serif 7.8 points at the 120 dots per inch the window is drawn for.
inline constexpr int kSmallBoldPixels = 13;

// Menus. A separator has the caption "-". "&" marks the access key.
struct MenuItem {
    std::string_view menu;      // the menu's name
    std::string_view name;      // the item's name
    std::string_view caption;
};

struct Menu {
    std::string_view name;
    std::string_view caption;
    bool visible;               // Rep1 never shows in the bar: Kep1's popup
};

inline constexpr std::array kMenus = {
    Menu{"Mfile", "&File", true},
    Menu{"Msetup", "&Setup", true},
    Menu{"Anal", "&Analyse", true},
    Menu{"Rep1", "a", false},
};

inline constexpr std::array kMenuItems = {
    MenuItem{"Mfile", "Mfile_open", "&Open Commands"},
    MenuItem{"Mfile", "Mfile_save", "&Save Commands"},
    MenuItem{"Mfile", "Mf3", "-"},
    MenuItem{"Mfile", "Fexport", "&Export Observation to BMP"},
    MenuItem{"Mfile", "Mf2", "-"},
    MenuItem{"Mfile", "Mfile_about", "About Vantorel"},
    MenuItem{"Mfile", "Filval", "-"},
    MenuItem{"Mfile", "Mfile_exit", "E&xit"},
    MenuItem{"Msetup", "Mset_micro", "&Microwire serial"},
    MenuItem{"Msetup", "Mset_start", "&Start bit"},
    MenuItem{"Msetup", "Mset_reset", "&Reset keeping"},
    MenuItem{"Msetup", "Msetval2", "-"},
    MenuItem{"Msetup", "Mset_asoc", "&Associate .scm File"},
    MenuItem{"Msetup", "Mset_Test", "&Line Test"},
    MenuItem{"Msetup", "Mset_timer", "&Non-Stop Timer"},
    MenuItem{"Msetup", "Mset_port", "Serial &Port"},
    MenuItem{"Anal", "Anal_be", "&Observation"},
    MenuItem{"Anal", "Mset_Device", "&Device Detect"},
    MenuItem{"Anal", "Anal_1", "-"},
    MenuItem{"Anal", "Anal_exp", "Exp&lanation"},
    MenuItem{"Rep1", "Rep_Clear", "Clear"},
    MenuItem{"Rep1", "Rep_export", "Export to Bitmap"},
    MenuItem{"Rep1", "Rep_exp", "Explanation"},
};

// Status panels 1 to 11, from the left: tool tip and width in twips (no panel narrower).
struct Panel {
    std::string_view toolTip;
    int width;
};

inline constexpr std::array kPanels = {
    Panel{"Serial Port", 600},
    Panel{"Sequence 1 Status", 1440},
    Panel{"Sequence 2 Status", 1440},
    Panel{"Command 1 Acknowledge", 300},
    Panel{"Command 2 Acknowledge", 300},
    Panel{"Command 3 Acknowledge", 300},
    Panel{"Command 4 Acknowledge", 300},
    Panel{"Non-Stop Timer Interval", 800},
    Panel{"Function", 800},
    Panel{"Microwire Start bit status", 570},
    Panel{"Microwire Reset Time", 900},
};

}  // namespace vantorel::window::layout
