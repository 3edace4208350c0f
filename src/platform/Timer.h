#pragma once
// The window's non-stop timer. Interval in milliseconds; interval 0 never ticks; a
// negative interval is refused with ToolkitError(kErrInvalidPropertyValue).
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace vantorel::platform {

inline constexpr int kErrInvalidPropertyValue = 380;

// A failure of a toolkit operation, with its code (shown as Number text by the callers).
class ToolkitError : public std::runtime_error {
public:
    ToolkitError(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
    int code() const noexcept { return code_; }

private:
    int code_;
};

class Timer {
public:
    virtual ~Timer() = default;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool Enabled() const = 0;
    virtual void setInterval(std::int32_t ms) = 0;   // throws ToolkitError for ms < 0
    virtual std::int32_t Interval() const = 0;
    // Called on each tick while enabled with a non-zero interval.
    std::function<void()> onTick;
};

// A timer that never ticks by itself; tests call tick().
class ManualTimer : public Timer {
public:
    void setEnabled(bool enabled) override { enabled_ = enabled; }
    bool Enabled() const override { return enabled_; }
    void setInterval(std::int32_t ms) override {
        if (ms < 0) throw ToolkitError(kErrInvalidPropertyValue, "Invalid property value");
        interval_ = ms;
    }
    std::int32_t Interval() const override { return interval_; }
    // Fires a tick if the timer would tick now.
    bool tick() {
        if (!enabled_ || interval_ == 0 || !onTick) return false;
        onTick();
        return true;
    }

private:
    bool enabled_ = false;
    std::int32_t interval_ = 1000;
};

}  // namespace vantorel::platform
