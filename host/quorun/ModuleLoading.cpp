#include "ModuleLoading.h"

#include "DroppedRegistrations.h"
#include "ExceptionText.h"
#include "ExitStatus.h"
#include "LineOutput.h"

#include <quorunittesting/TestRegistry.h>
#include <quorunittesting/host/ModuleSet.h>

#include <cstdlib>
#include <exception>

namespace quorun {

namespace {

// While a module loads, an exception escaping one of its static initialisers ends the process
// (through std::terminate, as the language rules): it is reported naming the module's file,
// with status 2, instead of the runtime's own message.
class LoadingScope {
public:
    explicit LoadingScope(const std::string& inFile) {
        file = &inFile;
        previous = std::set_terminate(&LoadingScope::OnTerminate);
    }
    ~LoadingScope() {
        std::set_terminate(previous);
        file = nullptr;
    }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

private:
    [[noreturn]] static void OnTerminate() {
        std::string reason = "the process was terminated";
        if (std::current_exception() != nullptr) {
            try {
                std::rethrow_exception(std::current_exception());
            } catch (...) {
                reason = "its initialisation threw: " + CurrentExceptionText();
            }
        }
        WriteDiagnostic(vaziduze::utility::streams::UTF16Err(),
                        FromUTF8("cannot load module '" + *file + "': " + reason));
        std::_Exit(ExitStatus::kHostError);
    }

    static const std::string* file;
    std::terminate_handler previous;
};

const std::string* LoadingScope::file = nullptr;

std::string ModuleList(const std::vector<std::string>& inFiles) {
    if (inFiles.empty()) {
        return "the host";
    }
    std::string list = inFiles.size() == 1 ? "module " : "the modules ";
    for (std::size_t index = 0; index < inFiles.size(); ++index) {
        list += (index == 0 ? "'" : ", '") + inFiles[index] + "'";
    }
    return list;
}

} // namespace

bool LoadModules(const std::vector<std::string>& inFiles,
                 quorunittesting::host::ModuleSet& inModules,
                 vaziduze::UTF16OutputStream& inErrors) {
    // Told of every registration the registry drops while a module loads: the name is taken
    // by a module loaded before (or by this one), whose test stays.
    const DroppedRegistrations dropped;
    for (const std::string& file : inFiles) {
        try {
            const LoadingScope loading(file);
            inModules.Load(file);
            dropped.Report(file, inErrors);
        } catch (const quorunittesting::host::ModuleError& inError) {
            dropped.Report(file, inErrors);
            WriteDiagnostic(inErrors, FromUTF8(ExceptionText(inError)));
            return false;
        }
    }
    return true;
}

bool InstallRegisteredTests(const std::vector<std::string>& inFiles,
                            vaziduze::UTF16OutputStream& inErrors) {
    try {
        quorunittesting::TestRegistry::InstallRegisteredTests();
        return true;
    } catch (...) {
        WriteDiagnostic(inErrors,
                        FromUTF8("cannot install the registered tests of " + ModuleList(inFiles) +
                                 ": a factory threw: " + CurrentExceptionText()));
    }
    return false;
}

} // namespace quorun
