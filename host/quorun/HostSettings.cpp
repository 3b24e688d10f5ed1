/*
 * Combines the command line and the environment into the settings of a session. Read parses the
 * arguments first, because ReadEnvironment consults the timeout and report variables only where
 * the arguments gave no value. Colour is decided later, when the caller knows what its output can
 * show.
 */
#include "HostSettings.h"

#include <string>

namespace quorun {

namespace {

const char kTimeoutVariable[] = "QUORUN_TIMEOUT";
// Build systems that run a test program name its report file here.
const char kReportVariable[] = "XML_OUTPUT_FILE";

// The variable's value, or null when it is unset or empty.
const char* NonEmpty(const Environment& inEnvironment, const char* inName) {
    const char* value = inEnvironment(inName);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

} // namespace

HostSettings HostSettings::Read(int inArgumentCount, const char* const* inArguments,
                                const Environment& inEnvironment) {
    HostSettings settings;
    settings.programName =
        inArgumentCount > 0 && inArguments[0] != nullptr ? inArguments[0] : "quorun";
    settings.arguments = CommandLine::Parse(inArgumentCount, inArguments);
    // A request for help skips the environment, so a malformed variable cannot get in the way of
    // it.
    if (!settings.arguments.WantsHelp()) {
        settings.ReadEnvironment(inEnvironment);
    }
    return settings;
}

void HostSettings::ReadEnvironment(const Environment& inEnvironment) {
    shards = ShardSettings::FromEnvironment(inEnvironment);
    shardStatusFile = ShardSettings::StatusFile(inEnvironment);
    if (arguments.HasTimeout()) {
        timeoutSeconds = arguments.TimeoutSeconds();
    } else if (const char* timeout = NonEmpty(inEnvironment, kTimeoutVariable)) {
        timeoutSeconds = CommandLine::ParseTimeout(timeout, kTimeoutVariable);
    }
    reportFile = arguments.JUnitFile();
    if (reportFile.empty()) {
        // An unset variable comes back as null, which a std::string must not be assigned from.
        const char* file = inEnvironment(kReportVariable);
        reportFile = file != nullptr ? file : "";
    }
    const char* noColour = inEnvironment("NO_COLOR");
    const char* terminal = inEnvironment("TERM");
    // The value of NO_COLOR does not matter as long as it is not empty: "0" forbids colour too.
    colourForbidden = (noColour != nullptr && *noColour != '\0') ||
                      (terminal != nullptr && std::string(terminal) == "dumb");
}

bool HostSettings::Colour(bool inOutputShowsColour) const noexcept {
    const std::string& mode = arguments.ColourMode();
    // An explicit mode decides alone: "always" gives colour even when the environment forbids it.
    if (mode == "always" || mode == "never") {
        return mode == "always";
    }
    return inOutputShowsColour && !colourForbidden;
}

} // namespace quorun
