/*
 * Repeats onTick through a QTimer that apply starts or stops from the enabled flag and the
 * interval.
 */
#include "platform/QtTimer.h"

namespace vantorel::platform {

QtTimer::QtTimer() {
    timer_.setSingleShot(false);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (enabled_ && interval_ > 0 && onTick) onTick();
    });
}

void QtTimer::setEnabled(bool enabled) {
    // Setting true again must not reach apply, whose start would begin the running interval
    // afresh.
    if (enabled == enabled_) return;
    enabled_ = enabled;
    apply();
}

void QtTimer::setInterval(std::int32_t ms) {
    // Thrown before the store, so the old interval stays in force.
    if (ms < 0) throw ToolkitError(kErrInvalidPropertyValue, "Invalid property value");
    interval_ = ms;
    apply();
}

void QtTimer::apply() {
    if (enabled_ && interval_ > 0) timer_.start(interval_);
    else timer_.stop();
}

}  // namespace vantorel::platform
