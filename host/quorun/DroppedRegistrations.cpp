/*
 * Installs Record as the registry's handler for dropped registrations; it appends names to the one
 * static list behind Names(), which Report turns into diagnostics and empties.
 */
#include "DroppedRegistrations.h"

#include "LineOutput.h"

#include <vaziduze/Conversions.h>

namespace quorun {

DroppedRegistrations::DroppedRegistrations() noexcept
    : previous(quorunittesting::TestRegistry::SetDroppedRegistrationHandler(&Record)) {}

DroppedRegistrations::~DroppedRegistrations() {
    quorunittesting::TestRegistry::SetDroppedRegistrationHandler(previous);
    // The list is static and would otherwise carry unreported names over to the next instance.
    Names().clear();
}

void DroppedRegistrations::Report(const std::string& inFile,
                                  vaziduze::UTF16OutputStream& inStream) const {
    // Swapping empties the shared list before the first line is written, so a later report starts
    // afresh.
    std::vector<vaziduze::UTF16String> names;
    names.swap(Names());
    for (const vaziduze::UTF16String& name : names) {
        WriteDiagnostic(inStream, FromUTF8("module '" + inFile + "': its test '") + name +
                                      FromUTF8("' is dropped: a test of that name is registered "
                                               "already"));
    }
}

std::vector<vaziduze::UTF16String>& DroppedRegistrations::Names() {
    static std::vector<vaziduze::UTF16String> names;
    return names;
}

void DroppedRegistrations::Record(const vaziduze::UTF16String& inName) {
    Names().push_back(inName);
}

} // namespace quorun
