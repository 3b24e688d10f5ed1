#pragma once

#include "quorunittesting/Export.h"

#include <vaziduze/Strings.h>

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

} // namespace TestRegistry
} // namespace quorunittesting
