#pragma once
// The explanation window He: a picture that explains the observation strip on two
// examples, an I2C run and a Microwire run, and an OK button. The two strips are drawn by
// the program's own observation recorder from runs on a private simulated board, so the
// picture always shows what the strip really draws.
#include <QDialog>
#include <QIcon>
#include <QImage>

#include "platform/Toolkit.h"

class QLabel;
class QPushButton;

namespace vantorel::window {

// 669 x 267 pixels, 24-bit colour.
QImage ExplanationPicture();
// What the recorder leaves on the 667 x 47 strip after one run of the example sequence:
// an I2C run that fills the strip, or a Microwire run that ends before its end.
QImage RecordedStrip(bool microwire);
// A white question mark on a dark green disc with a black rim, transparent corners; 32 x 32
// and 16 x 16 pixels in 16 colours.
QIcon ExplanationIcon();

class ExplanationWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPictureWidth = 669;
    static constexpr int kPictureHeight = 267;

    // Loading the window runs Form_Load (the width, then the beep through toolkit).
    explicit ExplanationWindow(platform::Toolkit& toolkit, QWidget* parent = nullptr);

    void Form_Load();
    void Command1_Click();
    void Image1_Click();
    void Form_Click();

    QLabel* Image1 = nullptr;
    QPushButton* Command1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    platform::Toolkit& toolkit_;
};

}  // namespace vantorel::window
