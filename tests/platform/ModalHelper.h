#pragma once
// Acts on the modal box a call opens: polls for the active modal widget from the event
// loop the box runs, then hands it to the action once. Whatever is still open after a
// few seconds is rejected, so a box the test did not expect cannot hang the program.
#include <functional>
#include <memory>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

namespace vantorel::platform::testing {

class ModalHelper {
public:
    // action returns true once it has dealt with the widget.
    explicit ModalHelper(std::function<bool(QWidget&)> action) : action_(std::move(action)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }

    bool acted() const { return acted_; }
    bool timedOut() const { return timedOut_; }

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!acted_ && modal && action_(*modal)) {
            acted_ = true;
            return;
        }
        if (++polls_ > 1000 && modal) {   // about five seconds
            timedOut_ = true;
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
            else modal->close();
        }
    }

    std::function<bool(QWidget&)> action_;
    QTimer timer_;
    bool acted_ = false;
    bool timedOut_ = false;
    int polls_ = 0;
};

}  // namespace vantorel::platform::testing
