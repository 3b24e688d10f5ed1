// The floor of one selection in a large tree: what visiting a million unreachable cases costs when
// the visit does only what the tree's visitor protocol needs. It lays out the same shape as the
// table-driven module (1,000 suites of 1,000 cases, one marked pointer an entry, the cases' objects
// allocated beside them), then walks every suite's entries with a virtual visit that makes the
// runner's checks (the reach, the path's size, the count of selection changes, the stop flag),
// after reading the cases' memory once so that the entries come from main memory as they do in a
// session. Prints the median and the lowest of 40 walks.
//
//     quorun_selection_floor

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kSuites = 1000;
constexpr int kCasesPerSuite = 1000;
constexpr int kWalks = 40;
constexpr std::size_t kObjectBytes = 64;

std::uint64_t selectionChanges = 3;

class Visitor {
public:
    virtual ~Visitor() = default;
    virtual bool VisitCase(void* inCase) = 0;
};

// The runner's visit of a case below a suite no selected path reaches.
class SkippingVisitor final : public Visitor {
public:
    SkippingVisitor(const std::size_t& inPathSize, const bool& inStop)
        : pathSize(inPathSize), stop(inStop) {}

    __attribute__((noinline)) bool VisitCase(void* inCase) override {
        if (reach != kNone || pathSize != pathSizeAtEntry || selectionChanges != changesAtEntry) {
            return Match(inCase);
        }
        return !stop;
    }

private:
    static constexpr unsigned char kNone = 2;

    __attribute__((noinline)) bool Match(void* inCase) { return inCase != nullptr; }

    unsigned char reach = kNone;
    std::size_t pathSizeAtEntry = 20;
    std::uint64_t changesAtEntry = 3;
    const std::size_t& pathSize;
    const bool& stop;
};

__attribute__((noinline)) bool WalkSuite(const std::vector<std::uintptr_t>& inEntries,
                                         Visitor& inVisitor) {
    for (const std::uintptr_t entry : inEntries) {
        if ((entry & 1) != 0 &&
            !inVisitor.VisitCase(reinterpret_cast<void*>(entry & ~std::uintptr_t{1}))) {
            return false;
        }
    }
    return true;
}

} // namespace

int main() {
    std::vector<std::unique_ptr<unsigned char[]>> objects;
    std::vector<std::vector<std::uintptr_t>> suites(kSuites);
    for (std::vector<std::uintptr_t>& suite : suites) {
        for (int index = 0; index < kCasesPerSuite; ++index) {
            objects.emplace_back(new unsigned char[kObjectBytes]());
            suite.push_back(reinterpret_cast<std::uintptr_t>(objects.back().get()) | 1);
        }
    }
    const std::size_t pathSize = 20;
    const bool stop = false;
    SkippingVisitor visitor(pathSize, stop);
    // Through a volatile pointer, so that the visit stays a virtual call, as a suite makes it.
    Visitor* volatile visiting = &visitor;
    std::vector<double> milliseconds;
    volatile unsigned sink = 0;
    for (int walk = 0; walk < kWalks; ++walk) {
        unsigned sum = 0;
        for (const std::unique_ptr<unsigned char[]>& object : objects) {
            sum += object[0];
        }
        sink = sink + sum;
        const auto start = std::chrono::steady_clock::now();
        unsigned completed = 0;
        for (const std::vector<std::uintptr_t>& suite : suites) {
            completed += WalkSuite(suite, *visiting) ? 1u : 0u;
        }
        const auto end = std::chrono::steady_clock::now();
        sink = sink + completed;
        milliseconds.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    std::printf("selection floor: a walk of %d unreachable cases, median %.2f ms, lowest %.2f ms\n",
                kSuites * kCasesPerSuite, milliseconds[kWalks / 2], milliseconds.front());
    return 0;
}
