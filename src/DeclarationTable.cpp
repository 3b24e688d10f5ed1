#include "DeclarationTable.h"

#include "DeclaredTestCase.h"

#include "quorunittesting/TestRegistry.h"

#include <vaziduze/Conversions.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <stdexcept>

namespace quorunittesting {

namespace {

// Builds one group's suite, keeping every path made so far to find nested suites and to refuse
// two tests of one name.
class SuiteBuilder {
public:
    explicit SuiteBuilder(const std::string& inTopName)
        : root(std::make_unique<TestSuite>(inTopName)) {
        suites.emplace(inTopName, root.get());
    }

    void Add(const detail::TestDeclaration& inDeclaration) {
        const std::string suitePath = inDeclaration.suite;
        TestSuite& parent = SuiteAt(suitePath, inDeclaration);
        const std::string casePath = suitePath + "." + inDeclaration.name;
        if (inDeclaration.rowName == nullptr) {
            AddCase(parent, casePath, inDeclaration.name, inDeclaration, nullptr);
            return;
        }
        TestSuite& table = SuiteAt(casePath, inDeclaration);
        const auto* rows = static_cast<const unsigned char*>(inDeclaration.rows);
        for (std::size_t index = 0; index < inDeclaration.rowCount; ++index) {
            const void* row = rows + index * inDeclaration.rowSize;
            const char* rowName = inDeclaration.rowName(row);
            if (rowName == nullptr || *rowName == '\0') {
                Refuse(inDeclaration, casePath, "has a row without a name");
            }
            AddCase(table, casePath + "." + rowName, rowName, inDeclaration, row);
        }
    }

    Test* Release() { return root.release(); }

private:
    [[noreturn]] static void Refuse(const detail::TestDeclaration& inDeclaration,
                                    const std::string& inPath, const char* inWhy) {
        throw std::invalid_argument("declared test " + inPath + " (" + inDeclaration.file +
                                    ", line " + std::to_string(inDeclaration.line) + ") " + inWhy);
    }

    // The suite at inPath, made (with the suites above it) on first use.
    TestSuite& SuiteAt(const std::string& inPath, const detail::TestDeclaration& inDeclaration) {
        const auto found = suites.find(inPath);
        if (found != suites.end()) {
            return *found->second;
        }
        if (cases.count(inPath) != 0) {
            Refuse(inDeclaration, inPath, "names a suite that has the name of a test case");
        }
        const std::size_t dot = inPath.rfind('.');
        TestSuite& parent = SuiteAt(inPath.substr(0, dot), inDeclaration);
        auto suite = std::make_unique<TestSuite>(inPath.substr(dot + 1));
        parent.AddTest(suite.get());
        TestSuite& made = *suite.release();
        suites.emplace(inPath, &made);
        return made;
    }

    void AddCase(TestSuite& inParent, const std::string& inPath, const char* inName,
                 const detail::TestDeclaration& inDeclaration, const void* inRow) {
        if (suites.count(inPath) != 0 || !cases.insert(inPath).second) {
            Refuse(inDeclaration, inPath, "has the name of another test of its suite");
        }
        auto testCase = std::make_unique<DeclaredTestCase>(vaziduze::utility::AsciiToUTF16(inName),
                                                           inDeclaration, inRow);
        inParent.AddTest(testCase.get());
        testCase.release();
    }

    std::unique_ptr<TestSuite> root;
    std::map<std::string, TestSuite*> suites;
    std::set<std::string> cases;
};

} // namespace

std::string TopSuiteName(const char* inSuitePath) {
    const char* dot = std::strchr(inSuitePath, '.');
    return dot != nullptr ? std::string(inSuitePath, dot) : std::string(inSuitePath);
}

DeclarationTable& DeclarationTable::Get() {
    static DeclarationTable table;
    return table;
}

void DeclarationTable::Add(const detail::TestDeclaration& inDeclaration) {
    const std::string top = TopSuiteName(inDeclaration.suite);
    auto inserted = groups.emplace(GroupKey(inDeclaration.module, top),
                                   std::vector<const detail::TestDeclaration*>());
    auto& group = inserted.first->second;
    group.push_back(&inDeclaration);
    if (!inserted.second) {
        return;
    }
    try {
        // The module's first test of this suite registers the suite for all of them.
        TestRegistry::RegisterTest(vaziduze::utility::AsciiToUTF16(top.c_str()),
                                   inDeclaration.suiteFactory);
    } catch (...) {
        groups.erase(inserted.first);
        throw;
    }
}

void DeclarationTable::Remove(const detail::TestDeclaration& inDeclaration) noexcept {
    const auto found =
        groups.find(GroupKey(inDeclaration.module, TopSuiteName(inDeclaration.suite)));
    if (found == groups.end()) {
        return;
    }
    auto& group = found->second;
    // Declarations go in the reverse order of their coming: search from the back.
    const auto position = std::find(group.rbegin(), group.rend(), &inDeclaration);
    if (position != group.rend()) {
        group.erase(std::next(position).base());
    }
    if (group.empty()) {
        groups.erase(found);
    }
}

Test* DeclarationTable::BuildSuite(const void* inModule, const char* inSuitePath) const {
    const std::string top = TopSuiteName(inSuitePath);
    SuiteBuilder builder(top);
    const auto found = groups.find(GroupKey(inModule, top));
    if (found != groups.end()) {
        for (const detail::TestDeclaration* declaration : found->second) {
            builder.Add(*declaration);
        }
    }
    return builder.Release();
}

} // namespace quorunittesting
