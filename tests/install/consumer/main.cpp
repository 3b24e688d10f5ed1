// Registers one test, installs it and runs it through the console command, the way a host
// application uses the installed library, and tries the host library's module set. Exits 0
// when the run reports the test and the module set reports a missing file.

#include <quorunittesting/host/ModuleSet.h>
#include <quorunittesting/quorunittesting.h>

#include <iostream>
#include <string>

static_assert(__cplusplus >= 201703L, "the imported library target requires C++17 of its users");
static_assert(QUORUNITTESTING_VERSION == QUORUNITTESTING_VERSION_MAJOR * 10000 +
                                             QUORUNITTESTING_VERSION_MINOR * 100 +
                                             QUORUNITTESTING_VERSION_PATCH,
              "the version macro is the number of its parts");

namespace {

void Passes(quorunittesting::TestFunction&, quorunittesting::TestContext&) {}

quorunittesting::Test* MakePasses() {
    return new quorunittesting::TestFunction(vaziduze::utility::AsciiToUTF16("Passes"), &Passes);
}

} // namespace

int main() {
    // The headers and the package found belong to one version.
    if (std::string(QUORUNITTESTING_VERSION_STRING) != QUORUN_PACKAGE_VERSION) {
        std::cerr << "consumer: the headers say " << QUORUNITTESTING_VERSION_STRING
                  << ", the package " << QUORUN_PACKAGE_VERSION << "\n";
        return 1;
    }
    quorunittesting::TestRegistry::RegisterTest(vaziduze::utility::AsciiToUTF16("Consumer"),
                                                &MakePasses);
    quorunittesting::Initialize();
    quorunittesting::TestRegistry::InstallRegisteredTests();

    vaziduze::oUTF16StringStream reply;
    const bool known = vaziduze::console::CommandRegistry::Execute(
        vaziduze::utility::AsciiToUTF16("test.run"), reply);
    quorunittesting::Terminate();

    const vaziduze::UTF8String text = vaziduze::utility::UTF16to8(reply.str());
    std::cout << text << std::flush;
    if (!known) {
        std::cerr << "consumer: the command test.run is not registered\n";
        return 1;
    }
    if (text.find("1 test(s) were run.") == vaziduze::UTF8String::npos) {
        std::cerr << "consumer: the run did not report one test\n";
        return 1;
    }
    // The host library: a module file that does not exist is an error naming the file.
    try {
        quorunittesting::host::ModuleSet modules;
        modules.Load("no-such-module");
        std::cerr << "consumer: a missing module file loaded\n";
        return 1;
    } catch (const quorunittesting::host::ModuleError& inError) {
        if (inError.File() != "no-such-module") {
            std::cerr << "consumer: the module error names another file: " << inError.what()
                      << "\n";
            return 1;
        }
    }
    return 0;
}
