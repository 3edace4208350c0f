/*
 * Builds a row of text panels from the layout table and reaches them by a number that starts at 1.
 * A double-click goes from the panel, which passes itself, out through the bar's own signal, so a
 * listener connects only to the bar. Text and enabled state go through one range-checked lookup.
 */
#include "window/StatusBar.h"

#include <QHBoxLayout>
#include <QMouseEvent>

#include "window/Layout.h"

namespace vantorel::window {

StatusPanel::StatusPanel(int index, QWidget* parent) : QLabel(parent), index_(index) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    setMargin(0);
    setIndent(2);
}

void StatusPanel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit doubleClicked(this);
    QLabel::mouseDoubleClickEvent(event);
}

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 1, 0, 0);
    row->setSpacing(1);
    for (int i = 0; i < kPanelCount; ++i) {
        const auto& panelDef = layout::kPanels[static_cast<std::size_t>(i)];
        auto* panel = new StatusPanel(i + 1, this);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        panel->setToolTip(QString::fromUtf8(panelDef.toolTip.data(), static_cast<qsizetype>(panelDef.toolTip.size())));
        panel->setMinimumWidth(layout::Px(panelDef.width));
        // Texts never push the bar wider than the window: a long text is cut at the edge.
        panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // The width is also the stretch factor, so room is shared in proportion, down to each
        // minimum width.
        row->addWidget(panel, panelDef.width);
        connect(panel, &StatusPanel::doubleClicked, this, &StatusBar::PanelDblClick);
        panels_[static_cast<std::size_t>(i)] = panel;
    }
}

StatusPanel* StatusBar::Panel(int index) const {
    // Panel 11 sits in slot 10; 0 and 12 give nullptr, which the callers below turn into empty
    // text, false or no action.
    if (index < 1 || index > kPanelCount) return nullptr;
    return panels_[static_cast<std::size_t>(index - 1)];
}

std::string StatusBar::PanelText(int index) const {
    auto* p = Panel(index);
    return p ? p->Text() : std::string();
}

void StatusBar::setPanelText(int index, const std::string& text) {
    if (auto* p = Panel(index)) p->setText(text);
}

bool StatusBar::PanelEnabled(int index) const {
    auto* p = Panel(index);
    return p && p->isEnabled();
}

// Qt sends no mouse events to a disabled widget, so a disabled panel reports no double-clicks.
void StatusBar::setPanelEnabled(int index, bool enabled) {
    if (auto* p = Panel(index)) p->setEnabled(enabled);
}

}  // namespace vantorel::window
