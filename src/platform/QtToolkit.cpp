#include "platform/QtToolkit.h"

#include <algorithm>

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace vantorel::platform {

namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The narrowest input box: about as wide as the desktop's own input box.
constexpr int kMinInputBoxWidth = 360;

// Widens an input box so that its default answer shows whole: at least kMinInputBoxWidth,
// wider for a long answer, never wider than the screen it opens on.
void FitInputBoxWidth(QInputDialog& dialog, const QWidget* parent) {
    dialog.ensurePolished();
    int width = std::max(kMinInputBoxWidth, dialog.sizeHint().width());
    if (const auto* edit = dialog.findChild<QLineEdit*>()) {
        const QFontMetrics fm = edit->fontMetrics();
        // What the field adds around its text: its hint is 17 "x" wide plus that.
        const int fieldChrome = edit->sizeHint().width() - fm.horizontalAdvance(QLatin1Char('x')) * 17;
        int margins = 0;
        if (const QLayout* layout = dialog.layout()) {
            const QMargins m = layout->contentsMargins();
            margins = m.left() + m.right();
        }
        const int needed = fm.horizontalAdvance(edit->text()) + fieldChrome + margins + fm.averageCharWidth();
        width = std::max(width, needed);
    }
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) width = std::min(width, screen->availableGeometry().width());
    dialog.resize(width, dialog.sizeHint().height());
}

QString ToQtPatterns(QString patterns) {
    QStringList out;
    for (QString p : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        p = p.trimmed();
        if (p.isEmpty()) continue;
        // On this file system a name need not have a dot: "*.*" means every file.
        out << (p == QLatin1String("*.*") ? QStringLiteral("*") : p);
    }
    if (out.isEmpty()) out << QStringLiteral("*");
    return out.join(QLatin1Char(' '));
}

}  // namespace

QString ToBoxText(std::string_view text) {
    QString s = FromUtf8(text);
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

QString ToWindowTitle(std::string_view text) {
    QString s = FromUtf8(text);
    s.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    return s;
}

QStringList ToQtNameFilters(std::string_view filter) {
    QStringList result;
    if (filter.empty()) return result;
    const QStringList parts = FromUtf8(filter).split(QLatin1Char('|'));
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString label = parts[i].trimmed();
        const QString patterns = ToQtPatterns(i + 1 < parts.size() ? parts[i + 1] : QString());
        if (label.isEmpty() && i + 1 >= parts.size()) continue;   // a trailing "|"
        result << (label.isEmpty() ? patterns : label) + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return result;
}

QtToolkit::QtToolkit(QWidget* parent, QString title) : parent_(parent), title_(std::move(title)) {}

int QtToolkit::MsgBox(std::string_view prompt, int buttons) {
    // The button set is the low digit (4: Yes and No, anything else OK); the icon is the
    // next one (16 critical, 32 question, 48 warning, 64 information).
    const bool yesNo = (buttons & 0x0F) == 4;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (buttons & 0x70) {
    case 16: icon = QMessageBox::Critical; break;
    case 32: icon = QMessageBox::Question; break;
    case 48: icon = QMessageBox::Warning; break;
    case 64: icon = QMessageBox::Information; break;
    default: break;
    }
    QMessageBox box(icon, title_, ToBoxText(prompt),
                    yesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok, parent_.data());
    box.setTextFormat(Qt::PlainText);
    if (yesNo) {
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    }
    const int answer = box.exec();
    if (!yesNo) return bus::kMbResultOk;
    // Closing the box any other way counts as No: nothing is overwritten by accident.
    return answer == QMessageBox::Yes ? bus::kMbResultYes : bus::kMbResultNo;
}

std::string QtToolkit::InputBox(std::string_view prompt, std::string_view title,
                                std::string_view defaultAnswer, bool* cancelled) {
    QInputDialog dialog(parent_.data());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(title.empty() ? title_ : ToWindowTitle(title));
    dialog.setLabelText(ToBoxText(prompt));
    dialog.setTextValue(FromUtf8(defaultAnswer));
    FitInputBoxWidth(dialog, parent_.data());
    const bool ok = dialog.exec() == QDialog::Accepted;
    if (cancelled) *cancelled = !ok;
    if (!ok) return {};
    return dialog.textValue().toStdString();
}

FileDialogResult QtToolkit::ShowFileDialog(FileDialogKind kind, std::string_view filter,
                                           std::string_view fileName) {
    QFileDialog dialog(parent_.data());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The label already shows the pattern; Qt's own copy of it is not shown twice.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // The program checks for an existing file and asks about overwriting itself.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (kind == FileDialogKind::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
    }
    const QStringList filters = ToQtNameFilters(filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.front());
    }
    if (!fileName.empty()) dialog.selectFile(FromUtf8(fileName));

    FileDialogResult result;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        result.error = kErrCancel;
        return result;
    }
    const QString path = dialog.selectedFiles().front();
    result.FileName = path.toStdString();
    result.FileTitle = QFileInfo(path).fileName().toStdString();
    return result;
}

void QtToolkit::Beep() { QApplication::beep(); }

void QtToolkit::DoEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

}  // namespace vantorel::platform
