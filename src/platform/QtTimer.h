#pragma once
// The window's timer on a QTimer. It runs while enabled with a non-zero interval; an
// interval of 0 keeps it silent however long it is enabled.
#include <cstdint>

#include <QTimer>

#include "platform/Timer.h"

namespace vantorel::platform {

class QtTimer : public Timer {
public:
    QtTimer();

    void setEnabled(bool enabled) override;
    bool Enabled() const override { return enabled_; }
    // Takes effect at once: a running timer starts counting the new interval afresh.
    void setInterval(std::int32_t ms) override;
    std::int32_t Interval() const override { return interval_; }

    // True while the underlying QTimer is counting.
    bool isCounting() const { return timer_.isActive(); }

private:
    void apply();

    QTimer timer_;
    bool enabled_ = false;
    std::int32_t interval_ = 1000;
};

}  // namespace vantorel::platform
