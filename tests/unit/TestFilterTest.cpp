// The host's filter narrows the context's selection in listings and runs: a case takes part only
// when both let it through, and the filter is asked about nothing the context left out.

#include "TestBodies.h"
#include "Utf16.h"

#include "quorunittesting/TestDriver.h"

#include <vaziduze/Conversions.h>
#include <vaziduze/Streams.h>

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using quorunittesting::TestContext;
using quorunittesting::TestDriver;
using quorunittesting::TestFunction;
using quorunittesting::TestSuite;
using testsupport::U;
using vaziduze::UTF16String;

namespace {

// Accepts the paths it was given and remembers every path it was asked about.
class SetFilter : public quorunittesting::TestFilter {
public:
    explicit SetFilter(std::set<std::string> inAccepted) : accepted(std::move(inAccepted)) {}

    // Records the path before answering, so refused paths are kept as well. Paths arrive in full,
    // with root. in front, and the accepted set must hold them in that form.
    bool Accepts(const UTF16String& inQualifiedPath) override {
        const std::string path = testsupport::Narrow(inQualifiedPath);
        asked.push_back(path);
        return accepted.count(path) != 0;
    }

    std::set<std::string> accepted;
    // In the order of the questions, repeats included, which lets a test compare the traversal
    // exactly.
    std::vector<std::string> asked;
};

// Lets an exception start inside the selection rather than in a test body.
class ThrowingFilter : public quorunittesting::TestFilter {
public:
    bool Accepts(const UTF16String&) override { throw std::runtime_error("filter broke"); }
};

// Math { Add, AddMore }, Primes under the root.
class TestFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        driver = TestDriver::Instance();
        driver->Context().SetTraceOut(trace);
        // Add is a prefix of AddMore, so the path Math.Add selects both and only a filter can tell
        // them apart.
        auto* math = new TestSuite("Math");
        math->AddTest(new TestFunction(U("Add"), &testsupport::Pass));
        math->AddTest(new TestFunction(U("AddMore"), &testsupport::Pass));
        driver->AddTest(math);
        driver->AddTest(new TestFunction(U("Primes"), &testsupport::Pass));
    }
    // The filters are locals of the test bodies and are gone by now, while the driver still holds
    // a pointer to the last one, so it is cleared first.
    void TearDown() override {
        driver->SetFilter(nullptr);
        TestDriver::Terminate();
    }

    std::string Trace() const { return testsupport::Narrow(trace.str()); }

    TestDriver* driver = nullptr;
    vaziduze::oUTF16StringStream trace;
};

TEST_F(TestFilterTest, ARunTakesOnlyWhatBothSelectionsLetThrough) {
    struct Case {
        const char* path;
        std::set<std::string> accepted;
        std::vector<std::string> asked;
        std::vector<std::string> ran;
    };
    // The first row: Math.Add lets both Math cases through as a prefix, so the filter is asked
    // about the two and accepts one; Primes is never put to it. In the third row the two
    // selections have nothing in common, so two questions lead to no run. In the last the context
    // leaves out everything and the filter is not asked.
    const Case cases[] = {
        {"Math.Add", {"root.Math.Add"}, {"root.Math.Add", "root.Math.AddMore"}, {"Math.Add"}},
        {"",
         {"root.Primes", "root.Math.AddMore"},
         {"root.Math.Add", "root.Math.AddMore", "root.Primes"},
         {"Math.AddMore", "Primes"}},
        {"Math", {"root.Primes"}, {"root.Math.Add", "root.Math.AddMore"}, {}},
        {"Nothing", {"root.Primes"}, {}, {}},
    };
    for (const Case& test : cases) {
        // A new filter for each row, so its list of questions starts empty.
        SetFilter filter(test.accepted);
        driver->SetFilter(&filter);
        trace.str(UTF16String());
        driver->Run(U(test.path));
        EXPECT_EQ(filter.asked, test.asked) << test.path;
        std::vector<std::string> ran;
        const std::string text = Trace();
        // Collects the names from the trace. "Running: " has 9 characters, so in "Running:
        // Math.Add" the line end lies 17 past the start and 17 - 9 = 8 characters are taken. The
        // heading does not match, as it has no colon right after Running.
        for (std::size_t at = text.find("Running: "); at != std::string::npos;
             at = text.find("Running: ", at + 1)) {
            ran.push_back(text.substr(at + 9, text.find("\r\n", at) - at - 9));
        }
        EXPECT_EQ(ran, test.ran) << test.path;
        EXPECT_EQ(driver->LastRunOutcome().runCount, static_cast<std::int64_t>(test.ran.size()));
        // The filter stays set across the context's reset.
        EXPECT_EQ(driver->Filter(), &filter);
    }
}

TEST_F(TestFilterTest, AListingShowsOnlyWhatBothSelectionsLetThrough) {
    // Add passes the path but not the filter, Primes the filter but not the path; AddMore alone
    // passes both.
    SetFilter filter({"root.Math.AddMore", "root.Primes"});
    driver->SetFilter(&filter);
    driver->List(U("Math"));
    EXPECT_EQ(Trace(), "Installed tests (Math):\r\n"
                       "-----------------------\r\n"
                       "Math.AddMore\r\n"
                       "\r\n");
}

TEST_F(TestFilterTest, WithoutAFilterTheTraceIsTheContextsAlone) {
    EXPECT_EQ(driver->Filter(), nullptr);
    driver->List(U(""));
    EXPECT_EQ(Trace(), "Installed tests:\r\n"
                       "----------------\r\n"
                       "Math.Add\r\n"
                       "Math.AddMore\r\n"
                       "Primes\r\n"
                       "\r\n");
}

TEST_F(TestFilterTest, AThrowingFilterEndsTheRunAndTheNextOneStartsClean) {
    ThrowingFilter broken;
    driver->SetFilter(&broken);
    EXPECT_THROW(driver->Run(U("Math")), std::runtime_error);
    // Removed before the next run, which would otherwise throw again.
    driver->SetFilter(nullptr);
    trace.str(UTF16String());
    driver->Run(U("Primes"));
    // One test, Primes: the Math selection that the broken run left in the context must not add
    // its two cases.
    EXPECT_EQ(driver->LastRunOutcome().runCount, 1);
}

} // namespace
