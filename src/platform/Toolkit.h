#pragma once
// Toolkit services the window relies on: modal message and input boxes, the file dialog,
// the beep and one pass of pending events. QtToolkit is the real one; tests use a
// scripted fake (tests/support) that records every prompt and answers from a queue.
#include <string>
#include <string_view>

#include "bus/UiServices.h"

namespace vantorel::platform {

// Cancel of a file dialog is reported as this error code.
inline constexpr int kErrCancel = 32755;

enum class FileDialogKind { Open, Save };

struct FileDialogResult {
    int error = 0;            // 0, or kErrCancel
    std::string FileName;     // full path chosen
    std::string FileTitle;    // the name without its folder
};

class Toolkit : public bus::UiServices {
public:
    // Modal; the main window takes no input meanwhile, but timer ticks still run.
    // Returns the text in the field when confirmed, the empty text on Cancel. When
    // cancelled is given it tells the two apart (the port dialog's way out).
    virtual std::string InputBox(std::string_view prompt, std::string_view title,
                                 std::string_view defaultAnswer = {}, bool* cancelled = nullptr) = 0;
    // filter: "label|pattern|label|pattern"; fileName: the preset name (empty: none).
    // A dialog shown again starts from the path it returned last time when fileName is
    // empty; that memory belongs to the caller (pass the last FileName back in).
    virtual FileDialogResult ShowFileDialog(FileDialogKind kind, std::string_view filter,
                                            std::string_view fileName) = 0;
    virtual void Beep() = 0;
};

}  // namespace vantorel::platform
