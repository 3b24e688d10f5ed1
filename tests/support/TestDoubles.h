#pragma once

// Test doubles and scoped hooks shared by the tests. Every hook is set for the lifetime of one
// object and the previous hook is restored when it goes, also when a test fails or throws.

#include "quorunittesting/Module.h"
#include "quorunittesting/Test.h"
#include "quorunittesting/TestRegistry.h"

#include <vaziduze/Debug.h>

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

// Installs a contract dialog handler for its lifetime (by default one that shows no dialog).
class ScopedContractDialogHandler {
public:
    explicit ScopedContractDialogHandler(
        vaziduze::debug::ContractDialogHandler inHandler = &DeclineContractDialog)
        : previous(vaziduze::debug::SetContractDialogHandler(inHandler)) {}
    ~ScopedContractDialogHandler() { vaziduze::debug::SetContractDialogHandler(previous); }
    ScopedContractDialogHandler(const ScopedContractDialogHandler&) = delete;
    ScopedContractDialogHandler& operator=(const ScopedContractDialogHandler&) = delete;

private:
    vaziduze::debug::ContractDialogHandler previous;
};

// Installs an address validator for its lifetime (by default one that rejects every address,
// so that the next contract check of an object fails).
class ScopedAddressValidator {
public:
    explicit ScopedAddressValidator(
        vaziduze::debug::AddressValidator inValidator = &RejectEveryAddress)
        : previous(vaziduze::debug::SetAddressValidator(inValidator)) {}
    ~ScopedAddressValidator() { vaziduze::debug::SetAddressValidator(previous); }
    ScopedAddressValidator(const ScopedAddressValidator&) = delete;
    ScopedAddressValidator& operator=(const ScopedAddressValidator&) = delete;

private:
    vaziduze::debug::AddressValidator previous;
};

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

} // namespace testsupport
