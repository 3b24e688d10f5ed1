#pragma once

#include <vaziduze/Streams.h>
#include <vaziduze/Strings.h>

#include <quorunittesting/TestRegistry.h>

#include <string>
#include <vector>

namespace quorun {

// Collects, while it lives, the names of the registrations the registry drops because the name
// is registered already (by a module loaded before, or by the same one), so that the host can
// say which module's test was dropped. One at a time: it is the registry's only handler.
class DroppedRegistrations {
public:
    DroppedRegistrations() noexcept;
    ~DroppedRegistrations();
    DroppedRegistrations(const DroppedRegistrations&) = delete;
    DroppedRegistrations& operator=(const DroppedRegistrations&) = delete;

    // Writes one diagnostic line on inStream for every name dropped since the last report,
    // naming inFile as the module whose test it was.
    void Report(const std::string& inFile, vaziduze::UTF16OutputStream& inStream) const;

private:
    static std::vector<vaziduze::UTF16String>& Names();
    static void Record(const vaziduze::UTF16String& inName);

    quorunittesting::TestRegistry::DroppedRegistrationHandler previous;
};

} // namespace quorun
