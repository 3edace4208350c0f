#pragma once
// The status bar Status: eleven text panels numbered 1 to 11 from the left, each with a
// text, an enabled state and a tool tip. A double-click on a panel passes that panel.
#include <array>
#include <string>

#include <QLabel>
#include <QWidget>

namespace vantorel::window {

class StatusPanel : public QLabel {
    Q_OBJECT
public:
    StatusPanel(int index, QWidget* parent);
    int Index() const noexcept { return index_; }
    std::string Text() const { return text().toStdString(); }
    void setText(const std::string& t) { QLabel::setText(QString::fromStdString(t)); }

signals:
    void doubleClicked(vantorel::window::StatusPanel* panel);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int index_;
};

class StatusBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPanelCount = 11;

    explicit StatusBar(QWidget* parent = nullptr);

    // index 1..11; nullptr outside.
    StatusPanel* Panel(int index) const;

    std::string PanelText(int index) const;
    void setPanelText(int index, const std::string& text);
    bool PanelEnabled(int index) const;
    void setPanelEnabled(int index, bool enabled);

signals:
    void PanelDblClick(vantorel::window::StatusPanel* panel);

private:
    std::array<StatusPanel*, kPanelCount> panels_{};   // children, owned by this widget
};

}  // namespace vantorel::window
