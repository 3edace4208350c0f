// Runs a program with port 1 on a fresh pseudo-terminal: opens the pair, sets
// VANTOREL_PORT1 to the slave's path, runs the program and keeps the master open until the
// program ends. Ends with the program's exit status; SIGTERM and SIGINT are passed on.
//   pty_host PROGRAM [ARGS...]
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace {

pid_t child = -1;

void PassOn(int signal) {
    if (child > 0) kill(child, signal);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: pty_host PROGRAM [ARGS...]\n");
        return 2;
    }
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    const char* slave = master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0 ? ptsname(master) : nullptr;
    if (!slave) {
        std::perror("pty_host: no pseudo-terminal");
        return 2;
    }
    setenv("VANTOREL_PORT1", slave, 1);
    child = fork();
    if (child < 0) {
        std::perror("pty_host: fork");
        return 2;
    }
    if (child == 0) {
        close(master);
        execvp(argv[1], argv + 1);
        std::perror("pty_host: exec");
        _exit(127);
    }
    signal(SIGTERM, PassOn);
    signal(SIGINT, PassOn);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    close(master);
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
