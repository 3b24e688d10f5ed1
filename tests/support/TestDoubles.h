#pragma once

// Test doubles and scoped hooks shared by the tests. Every hook is set for the lifetime of one
// object and the previous hook is restored when it goes, also when a test fails or throws.

#include "Utf16.h"

#include "quorunittesting/Module.h"
#include "quorunittesting/Test.h"
#include "quorunittesting/TestDriver.h"
#include "quorunittesting/TestRegistry.h"

#include <vaziduze/Debug.h>
#include <vaziduze/Streams.h>

#include <cstddef>
#include <stdexcept>
#include <string>

namespace testsupport {

// A suite whose first traversal throws std::runtime_error("broken suite"), as a broken node of a
// host's tree would; later traversals visit it as an ordinary suite.
class SuiteThatThrowsOnce : public quorunittesting::TestSuite {
public:
    explicit SuiteThatThrowsOnce(const std::string& inName = "Broken") : TestSuite(inName) {}

    bool Accept(quorunittesting::TestVisitor& inVisitor) override {
        if (armed) {
            armed = false;
            throw std::runtime_error("broken suite");
        }
        return TestSuite::Accept(inVisitor);
    }

private:
    bool armed = true;
};

// A contract dialog handler that answers every violation with "do not break".
inline bool DeclineContractDialog(const char*, const char*, long) {
    return false;
}

// An address validator that finds no address valid.
inline bool RejectEveryAddress(const void*, std::size_t, bool) {
    return false;
}

// Installs a process-wide hook (through Set, which returns the previous hook) for its lifetime,
// by default the hook Default, and puts the previous one back when it goes.
template <class Hook, Hook (*Set)(Hook), Hook Default> class ScopedHook {
public:
    explicit ScopedHook(Hook inHook = Default) : previous(Set(inHook)) {}
    ~ScopedHook() { Set(previous); }
    ScopedHook(const ScopedHook&) = delete;
    ScopedHook& operator=(const ScopedHook&) = delete;

private:
    Hook previous;
};

// A contract dialog handler for its lifetime (by default one that shows no dialog).
using ScopedContractDialogHandler =
    ScopedHook<vaziduze::debug::ContractDialogHandler, &vaziduze::debug::SetContractDialogHandler,
               &DeclineContractDialog>;

// An address validator for its lifetime (by default one that rejects every address, so that
// the next contract check of an object fails).
using ScopedAddressValidator =
    ScopedHook<vaziduze::debug::AddressValidator, &vaziduze::debug::SetAddressValidator,
               &RejectEveryAddress>;

// What a host does around a session: the library initialized for the object's lifetime (its
// console commands registered), terminated when it goes.
class LibrarySession {
public:
    LibrarySession() { quorunittesting::Initialize(); }
    ~LibrarySession() { quorunittesting::Terminate(); }
    LibrarySession(const LibrarySession&) = delete;
    LibrarySession& operator=(const LibrarySession&) = delete;

    // Installs the registered tests under the root, as a host does after loading its modules.
    void InstallRegisteredTests() { quorunittesting::TestRegistry::InstallRegisteredTests(); }
};

// What a listing of every installed test shows, narrowed to UTF-8. The context's trace stream is
// set back to what it was, also when the listing throws.
inline std::string ListingOfInstalledTests() {
    quorunittesting::TestContext& context = quorunittesting::TestDriver::Instance()->Context();
    struct RestoredTraceOut {
        quorunittesting::TestContext& context;
        vaziduze::UTF16OutputStream& previous;
        ~RestoredTraceOut() { context.SetTraceOut(previous); }
    } restored{context, context.TraceOut()};
    vaziduze::oUTF16StringStream out;
    context.SetTraceOut(out);
    quorunittesting::TestDriver::Instance()->List(vaziduze::UTF16String());
    return Narrow(out.str());
}

} // namespace testsupport
