// A bare host for measuring the library: loads the test modules, installs their tests, runs
// each console line on standard output and shuts down, with nothing else around it.
//
//     quorun_bench_host [--module FILE]... [LINE]...

#include <quorunittesting/Module.h>
#include <quorunittesting/TestRegistry.h>

#include <vaziduze/Console.h>
#include <vaziduze/Conversions.h>
#include <vaziduze/Streams.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    quorunittesting::Initialize();
    std::vector<void*> modules;
    int status = 0;
    int index = 1;
    for (; index + 1 < argc && std::strcmp(argv[index], "--module") == 0; index += 2) {
        void* module = ::dlopen(argv[index + 1], RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            std::fprintf(stderr, "cannot load %s: %s\n", argv[index + 1], ::dlerror());
            status = 2;
            break;
        }
        modules.push_back(module);
    }
    if (status == 0) {
        quorunittesting::TestRegistry::InstallRegisteredTests();
        vaziduze::UTF16OutputStream& out = vaziduze::utility::streams::UTF16Out();
        for (; index < argc; ++index) {
            const vaziduze::UTF16String line =
                vaziduze::utility::UTF8to16(argv[index], std::strlen(argv[index]));
            if (!vaziduze::console::CommandRegistry::Execute(line, out)) {
                std::fprintf(stderr, "unknown command: %s\n", argv[index]);
                status = 2;
            }
        }
        out.flush();
    }
    quorunittesting::Terminate();
    for (auto module = modules.rbegin(); module != modules.rend(); ++module) {
        ::dlclose(*module);
    }
    return status;
}
