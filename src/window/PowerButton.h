#pragma once
// The power button PowerG: a command button in graphical style, whose face shows its back
// colour under every widget style. The back colour is the palette's Button colour, the
// caption is drawn in its ButtonText colour; the face is one flat fill inside a raised
// three-dimensional border (sunken while the button is held down), with a dotted focus
// rectangle inside when the keyboard has put the focus on it.
#include <QPushButton>

namespace vantorel::window {

class PowerButton : public QPushButton {
    Q_OBJECT

public:
    explicit PowerButton(const QString& caption, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vantorel::window
