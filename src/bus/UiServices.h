#pragma once
// The two toolkit services the bus driver needs: a modal message box (MwOpenPort's error)
// and one pass of pending window events (MwReset). The window's full toolkit seam
// (platform/Toolkit.h) extends this.
#include <string_view>

namespace vantorel::bus {

// Message box buttons and results, the toolkit's numbers.
inline constexpr int kMbOkOnly = 0;
inline constexpr int kMbCritical = 16;        // OK with the critical icon
inline constexpr int kMbYesNoQuestion = 36;   // Yes/No with the question icon
inline constexpr int kMbResultOk = 1;
inline constexpr int kMbResultYes = 6;
inline constexpr int kMbResultNo = 7;

class UiServices {
public:
    virtual ~UiServices() = default;
    // Modal; CR LF in the text starts a new line; the application's title. Returns the button.
    virtual int MsgBox(std::string_view prompt, int buttons = kMbOkOnly) = 0;
    // Handles every queued event once (clicks, keys, ticks, repaints), then returns.
    virtual void DoEvents() = 0;
};

}  // namespace vantorel::bus
