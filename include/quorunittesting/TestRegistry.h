#pragma once

#include "quorunittesting/Export.h"

#include <vaziduze/Strings.h>

#include <cstdint>
#include <vector>

namespace quorunittesting {

class Test;

// Creates a new test (a test case or a suite) on the heap.
using TestFactory = Test* (*)();

// The process-wide table of registered tests, by name.
//
// Not thread-safe, by contract: the caller serialises every call of the registry (no two calls
// at once from different threads, registrations included). Static registrars run while the
// loader holds its own lock, so modules loaded one after another are safe; a host that
// registers or installs from several threads must hold a lock of its own around each call.
namespace TestRegistry {

// Registers inFactory under inName. The first registration of a name wins; later ones are
// dropped silently. Names are compared unit for unit, without case folding.
QUORUNITTESTING_API void RegisterTest(const vaziduze::UTF16String& inName, TestFactory inFactory);

// Creates every registered test that the current driver does not hold yet and adds it under the
// root suite, in ascending order of the registered names. Each test is created once per driver:
// a second installation adds only what was registered (or what a factory gave) since, and after
// TestDriver::Terminate the next installation creates fresh tests for the new driver. A factory
// that returns null adds nothing and is asked again on the next installation.
QUORUNITTESTING_API void InstallRegisteredTests();

// Registration scopes let a host forget what a module registered when it unloads the module.
// Every test registered while a scope is open, and every console command registered with the
// core library's console meanwhile, belongs to the innermost open scope; registrations made
// outside any scope belong to none and stay for the life of the process. A host opens a scope
// before loading a module, closes it once the module has loaded (also when loading failed),
// and drops it before unloading the module. Like every registry call, these are made from one
// thread at a time.
enum class RegistrationScope : std::uint64_t {};

// Opens a new scope inside the scopes that are open; returns its handle, never used again for
// another scope of the process.
QUORUNITTESTING_API RegistrationScope OpenRegistrationScope();

// Ends the collection of inScope, which must be the innermost open scope (std::logic_error
// otherwise; std::invalid_argument for a handle that names no scope). Its registrations stay
// until the scope is dropped.
QUORUNITTESTING_API void CloseRegistrationScope(RegistrationScope inScope);

// The names of the tests that inScope registered, in ascending order. A name that was
// registered already when the scope registered it again is not the scope's: the first
// registration wins.
QUORUNITTESTING_API std::vector<vaziduze::UTF16String> RegisteredTests(RegistrationScope inScope);

// Forgets every registration of inScope, which must be closed (std::logic_error otherwise;
// std::invalid_argument for a handle that names no scope, a dropped one included): its tests
// leave the registry and its console commands are unregistered and deleted, while another
// scope's registration of the same name stays; a name dropped as a duplicate stays dropped.
// Refused with std::logic_error while a listing or run is in progress. The scope's tests must
// not be installed (terminate the library first); tests that still are, are detached from the
// tree and left undeleted, since their code is about to go, and every later listing or run of
// that driver throws std::logic_error until it is terminated.
QUORUNITTESTING_API void DropRegistrationScope(RegistrationScope inScope);

// Called by RegisterTest with the name of every registration it drops because the name is
// registered already, so that a host can say which module's test was dropped (the registry
// itself reports nothing). Null, the default, calls nothing. Returns the handler set before.
// Set it while no registration runs; what the handler throws passes out of RegisterTest.
using DroppedRegistrationHandler = void (*)(const vaziduze::UTF16String& inName);
QUORUNITTESTING_API DroppedRegistrationHandler
SetDroppedRegistrationHandler(DroppedRegistrationHandler inHandler) noexcept;

} // namespace TestRegistry
} // namespace quorunittesting
