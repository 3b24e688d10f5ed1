#include "RunningTest.h"

#include <utility>

namespace quorunittesting {

namespace {

// Guards which test is running and the failures recorded against it, for checks on any thread.
std::mutex& Guard() {
    static std::mutex guard;
    return guard;
}

RunningTest* current = nullptr; // under Guard()

} // namespace

RunningTest::RunningTest() : thread(std::this_thread::get_id()) {
    const std::lock_guard<std::mutex> lock(Guard());
    previous = current;
    current = this;
}

RunningTest::~RunningTest() {
    if (!finished) {
        Finish();
    }
}

std::vector<UTF16String> RunningTest::Finish() {
    const std::lock_guard<std::mutex> lock(Guard());
    if (current == this) {
        current = previous;
    }
    finished = true;
    return std::move(failures);
}

bool RunningTest::Record(const UTF16String& inText) {
    const std::lock_guard<std::mutex> lock(Guard());
    if (current == nullptr) {
        return false;
    }
    current->failures.push_back(inText);
    return true;
}

bool RunningTest::OnTestThread() noexcept {
    const std::lock_guard<std::mutex> lock(Guard());
    return current != nullptr && current->thread == std::this_thread::get_id();
}

bool RunningTest::AnyRunning() noexcept {
    const std::lock_guard<std::mutex> lock(Guard());
    return current != nullptr;
}

} // namespace quorunittesting
