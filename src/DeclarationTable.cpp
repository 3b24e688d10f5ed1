/*
 * Collects test declarations by module and top-level suite and builds suites of test cases from
 * them on demand. The first declaration of a group registers a factory under the suite's name;
 * later ones only join the group. When the registry asks the factory, the name being created leads
 * through holders to a group, whose declarations are fed in order to a fresh SuiteBuilder. Each
 * build therefore yields a new tree that the caller owns, and reflects the declarations present at
 * that moment.
 */
#include "DeclarationTable.h"

#include "DeclaredTestCase.h"
#include "RegistryEntry.h"

#include "quorunittesting/TestRegistry.h"

#include <vaziduze/Conversions.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <set>
#include <stdexcept>
#include <utility>

namespace quorunittesting {

namespace {

std::string LineText(long inLine) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%ld", inLine);
    return digits;
}

bool HoldsControlCharacter(const char* inText) {
    for (; *inText != '\0'; ++inText) {
        // As a signed char, a byte from 0x80 up would be negative and count as less than 0x20, so
        // names with such bytes would be refused.
        const auto byte = static_cast<unsigned char>(*inText);
        if (byte < 0x20 || byte == 0x7F) {
            return true;
        }
    }
    return false;
}

// Builds one group's suite, keeping every path made so far to find nested suites and to refuse
// two tests of one name.
class SuiteBuilder {
public:
    // Entering the top suite in the map is what ends the recursion in SuiteAt: all declarations of
    // a group share this first name.
    explicit SuiteBuilder(const std::string& inTopName)
        : root(std::make_unique<TestSuite>(inTopName)) {
        suites.emplace(inTopName, root.get());
    }

    void Add(const detail::TestDeclaration& inDeclaration) {
        const std::string suitePath = inDeclaration.suite;
        TestSuite& parent = SuiteAt(suitePath, inDeclaration);
        const std::string casePath = suitePath + "." + inDeclaration.name;
        // A declaration without a rowName function is a single case. Otherwise its name becomes a
        // suite with one case per row: test Add in suite Maths with a row named zero gives the
        // case Maths.Add.zero.
        if (inDeclaration.rowName == nullptr) {
            AddCase(parent, casePath, inDeclaration.name, inDeclaration, nullptr);
            return;
        }
        TestSuite& table = SuiteAt(casePath, inDeclaration);
        const auto* rows = static_cast<const unsigned char*>(inDeclaration.rows);
        for (std::size_t index = 0; index < inDeclaration.rowCount; ++index) {
            // The row type is not known here, so rows are found by byte offset: with a rowSize of
            // 16, row 2 starts at byte 32.
            const void* row = rows + index * inDeclaration.rowSize;
            const char* rowName = inDeclaration.rowName(row);
            if (rowName == nullptr || *rowName == '\0') {
                Refuse(inDeclaration, casePath, "has a row without a name");
            }
            if (HoldsControlCharacter(rowName)) {
                // A line end or other control character in a path would break the trace's lines.
                Refuse(inDeclaration, casePath + "." + rowName,
                       "has a name that holds a control character");
            }
            AddCase(table, casePath + "." + rowName, rowName, inDeclaration, row);
        }
    }

    // Passes the tree to the caller. Until then root owns it, so a refused declaration destroys
    // the half-built tree as the exception leaves.
    Test* Release() { return root.release(); }

private:
    [[noreturn]] static void Refuse(const detail::TestDeclaration& inDeclaration,
                                    const std::string& inPath, const char* inWhy) {
        throw std::invalid_argument("declared test " + inPath + " (" + inDeclaration.file +
                                    ", line " + LineText(inDeclaration.line) + ") " + inWhy);
    }

    // The suite at inPath, made (with the suites above it) on first use.
    TestSuite& SuiteAt(const std::string& inPath, const detail::TestDeclaration& inDeclaration) {
        const auto found = suites.find(inPath);
        if (found != suites.end()) {
            return *found->second;
        }
        // Catches a case declared before a suite of the same path; AddCase catches the opposite
        // order.
        if (cases.count(inPath) != 0) {
            Refuse(inDeclaration, inPath, "names a suite that has the name of a test case");
        }
        const std::size_t dot = inPath.rfind('.');
        // Works upwards until a known suite is found: Maths.Add.Big asks for Maths.Add, which asks
        // for Maths, and the missing ones are made on the way back.
        TestSuite& parent = SuiteAt(inPath.substr(0, dot), inDeclaration);
        auto suite = std::make_unique<TestSuite>(inPath.substr(dot + 1));
        // Taken before the move, which leaves the pointer empty; the suite itself stays where it
        // is.
        TestSuite& made = *suite;
        parent.AddTest(std::move(suite)); // a new suite is never declined
        suites.emplace(inPath, &made);
        return made;
    }

    void AddCase(TestSuite& inParent, const std::string& inPath, const char* inName,
                 const detail::TestDeclaration& inDeclaration, const void* inRow) {
        // The insertion both tests and records the path, so a second case of the same path is
        // refused here.
        if (suites.count(inPath) != 0 || !cases.insert(inPath).second) {
            Refuse(inDeclaration, inPath, "has the name of another test of its suite");
        }
        inParent.AddTest(std::make_unique<DeclaredTestCase>(vaziduze::utility::AsciiToUTF16(inName),
                                                            inDeclaration, inRow));
    }

    std::unique_ptr<TestSuite> root;
    std::map<std::string, TestSuite*> suites;
    std::set<std::string> cases;
};

} // namespace

// Gives Maths for Maths.Add.Big, and the whole text when it has no dot.
std::string TopSuiteName(const char* inSuitePath) {
    const char* dot = std::strchr(inSuitePath, '.');
    return dot != nullptr ? std::string(inSuitePath, dot) : std::string(inSuitePath);
}

// A plain bool outside the table, so it can still be read once the table is destroyed.
bool DeclarationTable::alive = false;

DeclarationTable& DeclarationTable::Get() {
    static DeclarationTable table;
    return table;
}

void DeclarationTable::Add(const detail::TestDeclaration& inDeclaration) {
    const std::string top = TopSuiteName(inDeclaration.suite);
    // An existing group is left as it is; inserted.second tells whether this declaration is the
    // group's first.
    auto inserted = groups.emplace(GroupKey(inDeclaration.module, top),
                                   std::vector<const detail::TestDeclaration*>());
    inserted.first->second.push_back(&inDeclaration);
    if (!inserted.second) {
        return;
    }
    try {
        // The module's first test of this suite registers the suite for all of them. When
        // another module holds the name, the registry drops this registration, as it drops any
        // second registration of a name.
        const vaziduze::UTF16String name = vaziduze::utility::AsciiToUTF16(top.c_str());
        // Does nothing when another module holds the name. This group is then still reached
        // through BuildSuite, which takes the module, but not through the registered name.
        holders.emplace(name, inserted.first->first);
        TestRegistry::RegisterTest(name, &MakeDeclaredSuite);
    } catch (...) {
        // Without this the group would look registered, and later declarations of the suite would
        // return early without trying again.
        groups.erase(inserted.first);
        throw;
    }
}

void DeclarationTable::RemoveModule(const void* inModule) noexcept {
    for (auto holder = holders.begin(); holder != holders.end();) {
        // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
        holder = holder->second.first == inModule ? holders.erase(holder) : std::next(holder);
    }
    for (auto group = groups.begin(); group != groups.end();) {
        group = group->first.first == inModule ? groups.erase(group) : std::next(group);
    }
}

Test* DeclarationTable::BuildRegisteredSuite(const vaziduze::UTF16String& inName) const {
    const auto holder = holders.find(inName);
    if (holder == holders.end()) {
        return nullptr;
    }
    return BuildSuite(holder->second.first, holder->second.second.c_str());
}

Test* MakeDeclaredSuite() {
    // A factory is a plain function without arguments and is shared by all declared suites, so the
    // name has to come from the entry being created.
    const vaziduze::UTF16String* name = RegistryEntry::NameBeingCreated();
    return name != nullptr ? DeclarationTable::Get().BuildRegisteredSuite(*name) : nullptr;
}

Test* DeclarationTable::BuildSuite(const void* inModule, const char* inSuitePath) const {
    // Only the first name counts: a path to a nested suite still builds the whole top-level suite.
    const std::string top = TopSuiteName(inSuitePath);
    SuiteBuilder builder(top);
    const auto found = groups.find(GroupKey(inModule, top));
    // An unknown group gives an empty suite, not null.
    if (found != groups.end()) {
        for (const detail::TestDeclaration* declaration : found->second) {
            builder.Add(*declaration);
        }
    }
    return builder.Release();
}

} // namespace quorunittesting
