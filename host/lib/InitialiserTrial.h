#pragma once

#include <filesystem>
#include <string>

namespace quorunittesting {
namespace host {

// Loads a module once in a short-lived copy of the process (POSIX; InitialiserTrialPosix.cpp),
// before it is loaded for real: an exception that escapes one of its static initialisers ends a
// process inside the dynamic loader (the C++ runtime terminates it, and the loader cannot be left
// half-way), so the copy finds out instead whether one throws.
//
// The copy has the null device as its standard streams, none of the process's signal handlers
// and none of its exit-time handlers: it writes no report and no diagnostics. What the
// initialisers do outside the process (a file they write) happens twice. The copy ends right
// after the load. One that ends any other way than by an exception (a crash, an exit, a loader
// error) or that runs longer than half a minute tells nothing: the real load goes ahead and
// meets that end itself, as it would without a trial.
class InitialiserTrial {
public:
    // Loads inPath (absolute) as ModuleImage does, in a copy of the process; throws ModuleError
    // naming inShownFile, with what the exception said, when an initialiser throws.
    static void Run(const std::string& inShownFile, const std::filesystem::path& inPath);
};

} // namespace host
} // namespace quorunittesting
