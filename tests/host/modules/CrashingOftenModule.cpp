// Workers that crash where the session must notice it at once: many quick cases, every
// fortieth one crashing, so that workers end while the session is about to give them more
// cases; and a crash while a helper process the body started holds the worker's descriptors.
#include <quorunittesting/Testing.h>

#include <csignal>

#include <unistd.h>

namespace {

struct Row {
    char name[8];
    int number;
};

struct Rows {
    Row rows[2000];
    Rows() {
        for (int index = 0; index < 2000; ++index) {
            rows[index].number = index;
            rows[index].name[0] = 'c';
            for (int digit = 4, value = index; digit >= 1; --digit, value /= 10) {
                rows[index].name[digit] = static_cast<char>('0' + value % 10);
            }
            rows[index].name[5] = '\0';
        }
    }
};

const Rows kRows;

} // namespace

// The signal with its default action: a crash the sanitizers do not report as their own.
QUORUN_TEST_CASES(Often, Crashes, kRows.rows, row) {
    if (row.number % 40 == 39) {
        std::signal(SIGSEGV, SIG_DFL);
        std::raise(SIGSEGV);
    }
}

// The helper keeps every descriptor but the standard ones for three seconds.
QUORUN_TEST(Held, CrashesWhileAHelperHoldsItsPipes) {
    if (::fork() == 0) {
        ::close(0);
        ::close(1);
        ::close(2);
        ::sleep(3);
        ::_exit(0);
    }
    std::signal(SIGSEGV, SIG_DFL);
    std::raise(SIGSEGV);
}
