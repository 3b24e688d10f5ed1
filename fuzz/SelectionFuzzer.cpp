// TestContext::Specify and IncludesTest on arbitrary UTF-16 paths, checked against a model of
// the selection rule written here: "root." is put in front of a path unless it starts with the
// exact units "root"; a test path is included when some stored path, folded in the letters A to
// Z only, is a plain prefix of it, folded likewise; an empty test path is never included.

#include "quorunittesting/TestContext.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

using quorunittesting::TestContext;
using vaziduze::UTF16String;

// Units that make the interesting cases likely: the letters of "root" in both cases, the
// separator, the neighbours of the folded range, NUL, surrogates, letters outside ASCII.
constexpr char16_t kAlphabet[] = {u'r',   u'o',   u't',   u'.',   u'R',   u'O',   u'T',   u'a',
                                  u'A',   u'z',   u'Z',   u'@',   u'[',   u'`',   u'{',   u's',
                                  0x0000, 0x00C4, 0x00E4, 0xD800, 0xDC00, 0xFFFF, 0x0130, 0x212A};

std::u16string ConsumePath(FuzzedDataProvider& ioData) {
    std::u16string path;
    const std::size_t length = ioData.ConsumeIntegralInRange<std::size_t>(0, 24);
    for (std::size_t index = 0; index < length && ioData.remaining_bytes() != 0; ++index) {
        const std::uint8_t choice = ioData.ConsumeIntegral<std::uint8_t>();
        if (choice < 200) {
            path.push_back(kAlphabet[choice % (sizeof(kAlphabet) / sizeof(kAlphabet[0]))]);
        } else {
            path.push_back(ioData.ConsumeIntegral<char16_t>());
        }
    }
    // Often start from the root's own name, so that both branches of the "root" rule are met.
    if (!path.empty() && path[0] == u'@') {
        path.replace(0, 1, u"root.");
    }
    return path;
}

char16_t Fold(char16_t inUnit) {
    return inUnit >= u'A' && inUnit <= u'Z' ? char16_t(inUnit + 32) : inUnit;
}

std::u16string Normalised(const std::u16string& inPath) {
    return inPath.size() >= 4 && inPath.compare(0, 4, u"root") == 0 ? inPath : u"root." + inPath;
}

bool ModelIncludes(const std::set<std::u16string>& inSelected, const std::u16string& inTest) {
    if (inTest.empty()) {
        return false;
    }
    for (const std::u16string& selected : inSelected) {
        if (selected.size() > inTest.size()) {
            continue;
        }
        bool same = true;
        for (std::size_t index = 0; index < selected.size() && same; ++index) {
            same = Fold(selected[index]) == Fold(inTest[index]);
        }
        if (same) {
            return true;
        }
    }
    return false;
}

UTF16String Units(const std::u16string& inText) {
    return UTF16String(inText.data(), inText.size());
}

void Expect(bool inCondition, const char* inWhat) {
    if (!inCondition) {
        std::fprintf(stderr, "selection model mismatch: %s\n", inWhat);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize) {
    FuzzedDataProvider data(inData, inSize);
    TestContext context;
    std::set<std::u16string> model;
    const int specified = data.ConsumeIntegralInRange<int>(0, 3);
    for (int index = 0; index < specified; ++index) {
        const std::u16string path = ConsumePath(data);
        context.Specify(Units(path));
        model.insert(Normalised(path));
    }
    std::set<std::u16string> stored;
    for (const UTF16String& path : context.SpecifiedPaths()) {
        stored.emplace(path.data(), path.size());
    }
    Expect(stored == model, "stored paths");
    while (data.remaining_bytes() != 0) {
        const std::u16string test = ConsumePath(data);
        Expect(context.IncludesTest(Units(test)) == ModelIncludes(model, test), "IncludesTest");
        // A copy selects the same; after Reset nothing is selected.
        TestContext copy(context);
        Expect(copy.IncludesTest(Units(test)) == ModelIncludes(model, test), "copy");
        copy.Reset();
        Expect(!copy.IncludesTest(Units(test)), "reset");
    }
    return 0;
}
