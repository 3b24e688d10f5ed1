/*
 * Counts cases by having the driver list its tree through a filter that looks at the paths, counts
 * the matching ones and refuses them all. InstalledCases swaps that filter and a throwaway stream
 * into the driver, runs the listing, and puts both back before it reads the count.
 */
#include "InstalledCases.h"

#include <quorunittesting/TestDriver.h>
#include <quorunittesting/TestFilter.h>

#include <vaziduze/Streams.h>

namespace quorun {

namespace {

// Accepts nothing, so the listing writes no case; counts the paths under the given tests.
class CaseCounter : public quorunittesting::TestFilter {
public:
    explicit CaseCounter(const std::vector<vaziduze::UTF16String>& inTopLevelNames)
        : names(inTopLevelNames) {}

    bool Accepts(const vaziduze::UTF16String& inQualifiedPath) override {
        static const vaziduze::UTF16String kRoot = u"root.";
        if (inQualifiedPath.compare(0, kRoot.size(), kRoot) == 0) {
            for (const vaziduze::UTF16String& name : names) {
                // With the name "Math", "root.Math" (9 units, 5 + 4) and "root.Math.Add" count;
                // "root.MathExtra" does not, since its unit at index 9 is 'E' and not a dot.
                if (inQualifiedPath.compare(kRoot.size(), name.size(), name) == 0 &&
                    (inQualifiedPath.size() == kRoot.size() + name.size() ||
                     inQualifiedPath[kRoot.size() + name.size()] == u'.')) {
                    ++count;
                    // One match is enough, so a repeated name does not count a path twice.
                    break;
                }
            }
        }
        return false;
    }

    std::size_t Count() const noexcept { return count; }

private:
    // Held by reference: the vector must outlive the counter.
    const std::vector<vaziduze::UTF16String>& names;
    std::size_t count = 0;
};

// Puts the driver's trace stream and filter back when it goes.
class DriverSettingsKept {
public:
    explicit DriverSettingsKept(quorunittesting::TestDriver& inDriver)
        : driver(inDriver), stream(inDriver.Context().TraceOut()), filter(inDriver.Filter()) {}
    DriverSettingsKept(const DriverSettingsKept&) = delete;
    DriverSettingsKept& operator=(const DriverSettingsKept&) = delete;
    ~DriverSettingsKept() {
        driver.Context().SetTraceOut(stream);
        driver.SetFilter(filter);
    }

private:
    quorunittesting::TestDriver& driver;
    vaziduze::UTF16OutputStream& stream;
    quorunittesting::TestFilter* filter;
};

} // namespace

std::size_t InstalledCases(const std::vector<vaziduze::UTF16String>& inTopLevelNames) {
    if (inTopLevelNames.empty()) {
        return 0;
    }
    quorunittesting::TestDriver& driver = *quorunittesting::TestDriver::Instance();
    CaseCounter counter(inTopLevelNames);
    vaziduze::oUTF16StringStream silent;
    {
        // Restores in its destructor, so also when List throws, and while counter and silent still
        // exist: the driver keeps no pointer to either.
        const DriverSettingsKept kept(driver);
        driver.Context().SetTraceOut(silent);
        driver.SetFilter(&counter);
        driver.List(vaziduze::UTF16String());
    }
    return counter.Count();
}

} // namespace quorun
