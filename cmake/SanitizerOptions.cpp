// Linked into every program of the sanitizer build (VANTOREL_SANITIZE=ON): the runtimes'
// defaults, so that a test, a script or a program started by hand reports alike. Options
// set in ASAN_OPTIONS, UBSAN_OPTIONS or LSAN_OPTIONS come on top of these.

// Undefined behaviour stops the program (the code is also compiled without recovery).
extern "C" __attribute__((visibility("default"), used)) const char* __ubsan_default_options() {
    return "halt_on_error=1:print_stacktrace=1";
}

extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1";
}

// Leaks that belong to the system libraries themselves: the font configuration and D-Bus
// caches that Qt's platform plugins load and never free. Nothing of the project's own.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}
