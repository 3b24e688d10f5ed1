// A test that leaves a thread running, which fails a check once the test has ended: the console
// command "late.release", run after the test, lets it fail and waits for it.
#include <quorunittesting/Testing.h>

#include <vaziduze/Console.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

std::mutex mutex;
std::condition_variable signal;
bool mayFail = false;
std::thread leftBehind;

const vaziduze::UTF16String kReleaseName = u"late.release";

// Lets the thread the test left behind fail its check, and waits for it.
class Release : public vaziduze::console::Command {
public:
    Release(const vaziduze::UTF16String& inName, const vaziduze::UTF16String& inHelp)
        : Command(inName, inHelp) {}

    void Invoke(const vaziduze::UTF16String&, vaziduze::UTF16OutputStream&) override {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            mayFail = true;
        }
        signal.notify_all();
        if (leftBehind.joinable()) {
            leftBehind.join();
        }
    }

    static vaziduze::console::Command* Create(const vaziduze::UTF16String& inName,
                                              const vaziduze::UTF16String& inHelp) {
        return new Release(inName, inHelp);
    }
};

// The command lives as long as the module; the thread is gone before it is unloaded.
class Registration {
public:
    Registration() {
        vaziduze::console::CommandRegistry::RegisterCommand(
            kReleaseName, u"late.release - lets the thread fail.", &Release::Create);
    }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    ~Registration() { vaziduze::console::CommandRegistry::UnregisterCommand(kReleaseName); }
};

const Registration registration;

} // namespace

QUORUN_TEST(Late, LeavesAThread) {
    leftBehind = std::thread([] {
        std::unique_lock<std::mutex> lock(mutex);
        signal.wait(lock, [] { return mayFail; });
        QUORUN_CHECK(false) << "after its test";
    });
}
