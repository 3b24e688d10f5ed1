// Many quick cases, every fortieth one crashing: workers end while the session is about to give
// them more cases.
#include <quorunittesting/Testing.h>

#include <csignal>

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
