// A module that, loaded in an isolated worker, interrupts its session twice while it loads, as
// a user pressing Ctrl-C twice while the workers start would; in the session itself it loads as
// any module. Its one case would pass.
#include "FunctionSuite.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

using quorunittesting::TestContext;
using quorunittesting::TestFunction;

// Whether this process is a test worker: its first argument says so.
bool InAWorker() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string line((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    return line.find(std::string("\0--isolated-worker\0", 19)) != std::string::npos;
}

// Whether inSignal is pending for the process inProcess as a whole.
bool Pending(pid_t inProcess, int inSignal) {
    std::ifstream status("/proc/" + std::to_string(inProcess) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("ShdPnd:", 0) == 0) {
            return (std::strtoull(line.c_str() + 7, nullptr, 16) >> (inSignal - 1) & 1) != 0;
        }
    }
    return false;
}

const bool interrupted = [] {
    if (!InAWorker()) {
        return false;
    }
    const pid_t session = ::getppid();
    for (int sent = 0; sent < 2; ++sent) {
        ::kill(session, SIGINT);
        for (int waited = 0; waited < 10000 && Pending(session, SIGINT); ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return true;
}();

void Passes(TestFunction&, TestContext&) {}

quorunittesting::Test* MakeInterruptAtLoad() {
    return quorun_test_modules::FunctionSuite("InterruptAtLoad", {{u"Passes", &Passes}}).release();
}

} // namespace

QUORUN_REGISTER_TEST("InterruptAtLoad", &MakeInterruptAtLoad);
