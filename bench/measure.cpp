// Runs one command and reports its wall time and peak resident memory, the way /usr/bin/time
// does, from a process small enough that its own memory does not show in the child's peak.
//
//     quorun_measure SINK COMMAND [ARGUMENT]...
//
// The command's standard output goes to SINK (created or truncated), its standard input and
// error to /dev/null. Prints "NANOSECONDS PEAK_KIB EXIT_STATUS" on one line.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SINK COMMAND [ARGUMENT]...\n", argv[0]);
        return 2;
    }
    const int sink = ::open(argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = ::open("/dev/null", O_RDWR);
    if (sink < 0 || null < 0) {
        std::perror(argv[1]);
        return 2;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, null, 0);
    posix_spawn_file_actions_adddup2(&actions, sink, 1);
    posix_spawn_file_actions_adddup2(&actions, null, 2);
    timespec start{};
    timespec end{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t child = 0;
    if (::posix_spawn(&child, argv[2], &actions, nullptr, argv + 2, environ) != 0) {
        std::perror(argv[2]);
        return 2;
    }
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child) {
        std::perror("wait4");
        return 2;
    }
    ::clock_gettime(CLOCK_MONOTONIC, &end);
    const long long nanoseconds =
        (end.tv_sec - start.tv_sec) * 1000000000LL + (end.tv_nsec - start.tv_nsec);
    const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::printf("%lld %ld %d\n", nanoseconds, usage.ru_maxrss, exitStatus);
    return 0;
}
