#pragma once

#include "quorunittesting/Export.h"

#include <vaziduze/Strings.h>

namespace quorunittesting {

class Test;

// Creates a new test (a test case or a suite) on the heap.
using TestFactory = Test* (*)();

// The process-wide table of registered tests, by name.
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

// Called by RegisterTest with the name of every registration it drops because the name is
// registered already, so that a host can say which module's test was dropped (the registry
// itself reports nothing). Null, the default, calls nothing. Returns the handler set before.
// Set it while no registration runs; what the handler throws passes out of RegisterTest.
using DroppedRegistrationHandler = void (*)(const vaziduze::UTF16String& inName);
QUORUNITTESTING_API DroppedRegistrationHandler
SetDroppedRegistrationHandler(DroppedRegistrationHandler inHandler) noexcept;

} // namespace TestRegistry
} // namespace quorunittesting
