#pragma once
// A scripted toolkit for window tests: records every call in order and answers the boxes
// and dialogs from per-kind queues. A hook runs while a box is "open", so a test can fire
// a timer tick (or anything else) inside a modal box, as the real nested event loop allows.
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Toolkit.h"

namespace vantorel::testsupport {

struct ToolkitCall {
    enum class Kind { MsgBox, InputBox, FileDialog, Beep, DoEvents };
    Kind kind = Kind::MsgBox;
    std::string prompt;          // MsgBox, InputBox
    std::string title;           // InputBox
    std::string defaultAnswer;   // InputBox
    int buttons = 0;             // MsgBox
    std::string filter;          // FileDialog
    std::string fileName;        // FileDialog: the preset file name
    platform::FileDialogKind dialogKind = platform::FileDialogKind::Open;   // FileDialog
};

// One scripted answer of an input box: the text typed, or Cancel.
struct InputAnswer {
    std::string text;
    bool cancel = false;

    static InputAnswer Cancel() { return {{}, true}; }
};

class ScriptedToolkit : public platform::Toolkit {
public:
    // --- scripting --------------------------------------------------------------------
    void queueMsgBox(int result) { msgBoxResults.push_back(result); }
    void queueInput(std::string text) { inputAnswers.push_back({std::move(text), false}); }
    void queueInputCancel() { inputAnswers.push_back(InputAnswer::Cancel()); }
    void queueFile(std::string fullPath, std::string title) {
        fileResults.push_back({0, std::move(fullPath), std::move(title)});
    }
    void queueFileCancel() { fileResults.push_back({platform::kErrCancel, {}, {}}); }

    // Answers, taken from the front; an empty queue gives the default answer.
    std::deque<int> msgBoxResults;                      // default kMbResultOk
    std::deque<InputAnswer> inputAnswers;               // default "" (confirmed)
    std::deque<platform::FileDialogResult> fileResults; // default Cancel

    // Runs while a message box, an input box or a file dialog is open (after the call is
    // recorded, before it returns); calls.back() is the box being shown.
    std::function<void()> whileOpen;
    // Runs inside each DoEvents (after it is recorded).
    std::function<void()> onDoEvents;

    // --- what was called ----------------------------------------------------------------
    std::vector<ToolkitCall> calls;

    std::vector<ToolkitCall> callsOf(ToolkitCall::Kind kind) const {
        std::vector<ToolkitCall> out;
        for (const auto& c : calls)
            if (c.kind == kind) out.push_back(c);
        return out;
    }
    std::vector<std::string> msgBoxPrompts() const {
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c.kind == ToolkitCall::Kind::MsgBox) out.push_back(c.prompt);
        return out;
    }
    int count(ToolkitCall::Kind kind) const {
        int n = 0;
        for (const auto& c : calls)
            if (c.kind == kind) ++n;
        return n;
    }
    void clear() { calls.clear(); }

    // --- platform::Toolkit --------------------------------------------------------------
    int MsgBox(std::string_view prompt, int buttons = bus::kMbOkOnly) override {
        ToolkitCall call;
        call.kind = ToolkitCall::Kind::MsgBox;
        call.prompt = std::string(prompt);
        call.buttons = buttons;
        record(call);
        int result = bus::kMbResultOk;
        if (!msgBoxResults.empty()) {
            result = msgBoxResults.front();
            msgBoxResults.pop_front();
        }
        return result;
    }

    std::string InputBox(std::string_view prompt, std::string_view title,
                         std::string_view defaultAnswer = {}, bool* cancelled = nullptr) override {
        ToolkitCall call;
        call.kind = ToolkitCall::Kind::InputBox;
        call.prompt = std::string(prompt);
        call.title = std::string(title);
        call.defaultAnswer = std::string(defaultAnswer);
        record(call);
        InputAnswer answer;
        if (!inputAnswers.empty()) {
            answer = inputAnswers.front();
            inputAnswers.pop_front();
        }
        if (cancelled) *cancelled = answer.cancel;
        return answer.cancel ? std::string() : answer.text;
    }

    platform::FileDialogResult ShowFileDialog(platform::FileDialogKind kind, std::string_view filter,
                                              std::string_view fileName) override {
        ToolkitCall call;
        call.kind = ToolkitCall::Kind::FileDialog;
        call.dialogKind = kind;
        call.filter = std::string(filter);
        call.fileName = std::string(fileName);
        record(call);
        platform::FileDialogResult result{platform::kErrCancel, {}, {}};
        if (!fileResults.empty()) {
            result = fileResults.front();
            fileResults.pop_front();
        }
        return result;
    }

    void Beep() override {
        ToolkitCall call;
        call.kind = ToolkitCall::Kind::Beep;
        calls.push_back(call);
    }

    void DoEvents() override {
        ToolkitCall call;
        call.kind = ToolkitCall::Kind::DoEvents;
        calls.push_back(call);
        if (onDoEvents) onDoEvents();
    }

private:
    void record(const ToolkitCall& call) {
        calls.push_back(call);
        if (whileOpen) whileOpen();
    }
};

}  // namespace vantorel::testsupport
