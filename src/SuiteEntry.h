#pragma once

#include "DeclaredTestCase.h"

#include "quorunittesting/Test.h"

#include <cstdint>
#include <typeinfo>

namespace quorunittesting {

// How a suite keeps one child in its list (bench/README.md, row "marked suite entries"): the
// child's address, marked in its lowest bit (free in any test's address) when the child is a
// plain case, one of this library's own kinds of test case, whose Accept does nothing but hand
// the case to VisitTestCase. A suite visits a plain case through its entry alone, so a visitor
// that skips the case never loads its object. A class of a module's own may override Accept,
// so only these exact types are plain.
class SuiteEntry {
public:
    // The entry for inChild, marked when it is a plain case.
    static Test* For(Test* inChild) noexcept {
        if (IsPlainCaseType(*inChild) && (Bits(inChild) & kPlainCaseBit) == 0) {
            return reinterpret_cast<Test*>(Bits(inChild) | kPlainCaseBit);
        }
        return inChild;
    }

    explicit SuiteEntry(const Test* inEntry) noexcept : bits(Bits(inEntry)) {}

    Test* Child() const noexcept { return reinterpret_cast<Test*>(bits & ~kPlainCaseBit); }
    bool IsPlainCase() const noexcept { return (bits & kPlainCaseBit) != 0; }
    // The case of a plain entry; no load from the case itself.
    TestCaseBase& PlainCase() const noexcept { return *static_cast<TestCaseBase*>(Child()); }

private:
    static constexpr std::uintptr_t kPlainCaseBit = 1;

    static bool IsPlainCaseType(const Test& inTest) noexcept {
        const std::type_info& type = typeid(inTest);
        return type == typeid(TestFunction) || type == typeid(DeclaredTestCase);
    }
    static std::uintptr_t Bits(const Test* inEntry) noexcept {
        return reinterpret_cast<std::uintptr_t>(inEntry);
    }

    std::uintptr_t bits; // the entry
};

} // namespace quorunittesting
