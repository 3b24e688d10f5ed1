// A small application that embeds the test library the way a real one would: it keeps its own
// command loop, loads test modules while it runs, and reloads them after they are rebuilt,
// without restarting. Commands (from the arguments, or else one per line on standard input):
//
//   load FILE      load a test module and install its tests
//   unload FILE    unload a module with its tests
//   reload         load every module afresh from its file (after a rebuild)
//   modules        the loaded modules with their tests
//   run [PATH]     run the tests at and below PATH (all without one)
//   quit           leave (the end of the input does too)
//
// Anything else goes to the core library's console, where the library's own commands
// ("test.list PATH", "test.run PATH") are registered.

#include <quorunittesting/host/ModuleSet.h>
#include <quorunittesting/quorunittesting.h>

#include <exception>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

using namespace quorunittesting;

namespace {

vaziduze::UTF16String Utf16(const std::string& inText) {
    return vaziduze::utility::UTF8to16(inText.data(), inText.size());
}

void Say(const std::string& inText) {
    vaziduze::utility::streams::UTF16Out() << Utf16(inText) << u"\r\n";
    vaziduze::utility::streams::UTF16Out().flush();
}

// The host's rule: no installed test may outlive its module's code. So the library is
// terminated (deleting every test) before modules change, then started again.
void WithLibraryStopped(const std::function<void()>& inChange) {
    Terminate();
    try {
        inChange();
    } catch (...) {
        Initialize();
        TestRegistry::InstallRegisteredTests();
        throw;
    }
    Initialize();
    TestRegistry::InstallRegisteredTests();
}

class Application {
public:
    Application() { Initialize(); }
    ~Application() { Terminate(); } // before `modules` unloads anything

    // Executes one command; false for "quit".
    bool Execute(const std::string& inLine) {
        const std::size_t blank = inLine.find(' ');
        const std::string command = inLine.substr(0, blank);
        const std::string argument = blank == std::string::npos ? "" : inLine.substr(blank + 1);
        if (command == "quit") {
            return false;
        } else if (command == "load") {
            modules.Load(argument);
            TestRegistry::InstallRegisteredTests();
        } else if (command == "unload") {
            WithLibraryStopped([&] { modules.Unload(argument); });
        } else if (command == "reload") {
            WithLibraryStopped([&] {
                for (const host::ModuleInfo& module : modules.Modules()) {
                    modules.Reload(module.file);
                }
            });
        } else if (command == "modules") {
            for (const host::ModuleInfo& module : modules.Modules()) {
                Say(module.file + ": " + std::to_string(module.tests.size()) + " test(s)");
            }
        } else if (command == "run") {
            TestDriver* driver = TestDriver::Instance();
            driver->Context().SetTraceOut(vaziduze::utility::streams::UTF16Out());
            driver->Run(Utf16(argument));
            failed = failed || driver->LastRunOutcome().failedCount > 0;
        } else if (!vaziduze::console::CommandRegistry::Execute(
                       Utf16(inLine), vaziduze::utility::streams::UTF16Out())) {
            throw std::runtime_error("unknown command '" + command + "'");
        }
        return true;
    }

    bool Failed() const { return failed; }

private:
    // Declared first, so that it is destroyed last: the modules are unloaded after Terminate.
    host::ModuleSet modules;
    bool failed = false;
};

} // namespace

int main(int inArgumentCount, char** inArguments) {
    const std::vector<std::string> arguments(inArguments + 1, inArguments + inArgumentCount);
    std::size_t next = 0;
    std::string line;
    const auto readLine = [&] {
        if (arguments.empty()) {
            return static_cast<bool>(std::getline(std::cin, line));
        }
        return next < arguments.size() && !(line = arguments[next++]).empty();
    };
    int status = 0;
    Application application;
    while (readLine()) {
        try {
            if (!line.empty() && !application.Execute(line)) {
                break;
            }
        } catch (const std::exception& inError) {
            std::cerr << "embedding: " << inError.what() << "\n";
            status = 2;
        }
    }
    return status != 0 ? status : application.Failed() ? 1 : 0;
}
