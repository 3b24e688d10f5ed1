#pragma once

// Building blocks for the traversal tests: test cases with scripted bodies, suites built in one
// expression, a stream that remembers where it was flushed, and a visitor wrapper that records
// the order of the visiting operations.

#include "Utf16.h"

#include "quorunittesting/Test.h"
#include "quorunittesting/TestContext.h"

#include <vaziduze/Streams.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

using Body = std::function<void(quorunittesting::TestContext&)>;

// A test case whose body is a callable; it counts how often the body ran.
class ScriptedTest : public quorunittesting::TestCaseBase {
public:
    explicit ScriptedTest(const char* inName, Body inBody = Body())
        : TestCaseBase(testsupport::U(inName)), body(std::move(inBody)) {}

    void Execute(quorunittesting::TestContext& inContext) override {
        ++runs;
        if (body) {
            body(inContext);
        }
    }

    int Runs() const noexcept { return runs; }

private:
    Body body;
    int runs = 0;
};

// A new suite owning the given children, in order. The caller owns the result.
inline quorunittesting::TestSuite* Suite(const char* inName,
                                         std::initializer_list<quorunittesting::Test*> inTests) {
    auto suite = std::make_unique<quorunittesting::TestSuite>(inName);
    for (quorunittesting::Test* test : inTests) {
        suite->AddTest(test);
    }
    return suite.release();
}

// A root suite "root" owning the given children.
inline std::unique_ptr<quorunittesting::TestSuite>
Root(std::initializer_list<quorunittesting::Test*> inTests) {
    return std::unique_ptr<quorunittesting::TestSuite>(Suite("root", inTests));
}

// A string stream that remembers how much text it held at each flush.
class FlushTrackingStream : public vaziduze::oUTF16StringStream {
public:
    const std::vector<std::size_t>& FlushPoints() const noexcept { return flushPoints; }
    // True when everything written so far has been flushed.
    bool IsFullyFlushed() const {
        return view().empty() || (!flushPoints.empty() && flushPoints.back() == view().size());
    }
    // The offsets just behind every CR LF of the text.
    std::vector<std::size_t> LineEnds() const {
        std::vector<std::size_t> ends;
        const vaziduze::UTF16String& written = view();
        for (std::size_t index = 1; index < written.size(); ++index) {
            if (written[index - 1] == u'\r' && written[index] == u'\n') {
                ends.push_back(index + 1);
            }
        }
        return ends;
    }

protected:
    void FlushUnits() override {
        oUTF16StringStream::FlushUnits();
        flushPoints.push_back(view().size());
    }

private:
    std::vector<std::size_t> flushPoints;
};

// A visitor of type Visitor that records "enter NAME", "visit NAME" and "leave NAME" in the
// order of the calls, then lets Visitor do its work.
template <class Visitor> class Recording : public Visitor {
public:
    using Visitor::Visitor;

    bool EnterSuite(quorunittesting::TestSuite& inTestSuite) override {
        events.push_back("enter " + testsupport::Narrow(inTestSuite.Name()));
        return Visitor::EnterSuite(inTestSuite);
    }
    bool VisitTestCase(quorunittesting::TestCaseBase& inTestCase) override {
        events.push_back("visit " + testsupport::Narrow(inTestCase.Name()));
        return Visitor::VisitTestCase(inTestCase);
    }
    bool LeaveSuite(quorunittesting::TestSuite& inTestSuite) override {
        events.push_back("leave " + testsupport::Narrow(inTestSuite.Name()));
        return Visitor::LeaveSuite(inTestSuite);
    }

    std::vector<std::string> events;
};

} // namespace testsupport
