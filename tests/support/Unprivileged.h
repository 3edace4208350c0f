#pragma once
// Permission cases need a user whom permissions bind: root may write any file. As root
// (the CI runs the tests so), the effective user becomes "nobody" while an
// UnprivilegedScope lives; the real user stays root, so the scope can switch back.
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>

namespace vantorel::testsupport {

class UnprivilegedScope {
public:
    UnprivilegedScope() {
        if (::geteuid() != 0) {
            active_ = true;   // already a user whom permissions bind
            return;
        }
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody) {
            reason_ = "running as root and there is no user \"nobody\" to run the case as";
            return;
        }
        if (::setegid(nobody->pw_gid) != 0 || ::seteuid(nobody->pw_uid) != 0) {
            ::setegid(0);
            reason_ = "running as root and cannot switch to the user \"nobody\"";
            return;
        }
        switched_ = true;
        active_ = true;
    }
    ~UnprivilegedScope() {
        if (switched_) {
            [[maybe_unused]] const int u = ::seteuid(0);
            [[maybe_unused]] const int g = ::setegid(0);
        }
    }
    UnprivilegedScope(const UnprivilegedScope&) = delete;
    UnprivilegedScope& operator=(const UnprivilegedScope&) = delete;

    // False when the case cannot run unprivileged; reason() says why.
    bool active() const { return active_; }
    const std::string& reason() const { return reason_; }

private:
    bool active_ = false;
    bool switched_ = false;
    std::string reason_;
};

}  // namespace vantorel::testsupport
