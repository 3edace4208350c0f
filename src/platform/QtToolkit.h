#pragma once
// The toolkit services on Qt Widgets: message box, input box, the file dialog, the beep
// and one pass of pending events. Every box runs its own event loop, so the window's
// timer keeps ticking while one is open.
#include <string>
#include <string_view>

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "platform/Toolkit.h"

namespace vantorel::platform {

// The "label|pattern|label|pattern" filter as Qt name filters, one "label (patterns)"
// entry per pair. Patterns separated by ';' become blank-separated, and "*.*" matches
// every file, with or without a dot. A label without a pattern matches every file; an
// empty label shows its pattern.
QStringList ToQtNameFilters(std::string_view filter);

// Text for a box: CR LF (and a lone CR) become line breaks.
QString ToBoxText(std::string_view text);

// Text for QWidget::setWindowTitle that the title bar shows exactly: Qt takes "[*]" in a
// window title for the place of its modified mark and drops it, and shows a doubled
// "[*][*]" as "[*]", so every "[*]" is doubled.
QString ToWindowTitle(std::string_view text);

class QtToolkit : public Toolkit {
public:
    // parent: the window the boxes stand over (may be null); title: the application's
    // title, shown on message boxes and on input boxes given no title.
    explicit QtToolkit(QWidget* parent = nullptr, QString title = QStringLiteral("Vantorel"));

    void setParent(QWidget* parent) { parent_ = parent; }

    int MsgBox(std::string_view prompt, int buttons = bus::kMbOkOnly) override;
    std::string InputBox(std::string_view prompt, std::string_view title,
                         std::string_view defaultAnswer = {}, bool* cancelled = nullptr) override;
    FileDialogResult ShowFileDialog(FileDialogKind kind, std::string_view filter,
                                    std::string_view fileName) override;
    void Beep() override;
    void DoEvents() override;

private:
    QPointer<QWidget> parent_;
    QString title_;
};

}  // namespace vantorel::platform
