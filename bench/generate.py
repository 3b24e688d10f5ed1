#!/usr/bin/env python3
"""Writes the sources of the benchmark suites.

For every size N it writes N trivial test cases (each one passing check) in suites of 100, for
our library (a test module that registers one suite per 100 tests under the root) and for
GoogleTest, doctest and Catch2. Big sizes are split into many sources that compile in
parallel. It also writes one source of 100 trivial tests per framework for the compile-time
comparison, and for the module header's row: 100 declared tests with one comparison each, the
same with doctest's CHECK_EQ, and a source that includes only <string>.

Files are rewritten only when their text changes, so a second configure rebuilds nothing.

    generate.py OUTDIR N [N...] [--table N...]

With --table it also writes, for each size after it, one source of a table-driven module: N
trivial cases in suites of 1,000 sharing one body, their names made when the suites are built.
It compiles in seconds whatever N, which makes a million-test module practical; those modules
serve the million-test run and the selection costs.
"""

import os
import sys

TESTS_PER_SUITE = 100
# Tests per source file: as many as keeps a file's compile time about linear in its tests
# (Catch2's grows much faster than linearly beyond a few hundred tests a file).
TESTS_PER_SOURCE = {"quorun": 1000, "gtest": 1000, "doctest": 1000, "catch2": 100}


def suite_name(index):
    return "Suite%04d" % index


def test_name(index):
    return "Test%06d" % index


def write_if_changed(path, text):
    try:
        with open(path, encoding="ascii") as existing:
            if existing.read() == text:
                return
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path + ".tmp", "w", encoding="ascii") as out:
        out.write(text)
    os.replace(path + ".tmp", path)


def quorun_source(suites):
    # One table of names and bodies per suite, and a factory that builds the suite from it.
    lines = ["#include <quorunittesting/TestMacros.h>", "", "namespace {", "",
             "using quorunittesting::TestContext;",
             "using quorunittesting::TestFunction;", "",
             "struct Case {",
             "    const char16_t* name;",
             "    TestFunction::TestBody body;",
             "};", ""]
    for suite, tests in suites:
        for test in tests:
            lines.append("void %s(TestFunction&, TestContext&) {" % test_name(test))
            lines.append("    QUORUN_CHECK(1 + 1 == 2);")
            lines.append("}")
        lines.append("")
        lines.append("const Case k%s[] = {" % suite_name(suite))
        for test in tests:
            lines.append('    {u"%s", &%s},' % (test_name(test), test_name(test)))
        lines.append("};")
        lines.append("")
        lines.append("quorunittesting::Test* Make%s() {" % suite_name(suite))
        lines.append('    auto* suite = new quorunittesting::TestSuite("%s");' % suite_name(suite))
        lines.append("    for (const Case& entry : k%s) {" % suite_name(suite))
        lines.append("        suite->AddTest(new TestFunction(entry.name, entry.body));")
        lines.append("    }")
        lines.append("    return suite;")
        lines.append("}")
        lines.append("")
    lines.append("} // namespace")
    lines.append("")
    for suite, _ in suites:
        lines.append('QUORUN_REGISTER_TEST("%s", &Make%s);' % (suite_name(suite), suite_name(suite)))
    lines.append("")
    return "\n".join(lines)


def macro_per_test_source(suites, header, opener, check):
    # Every test opened by opener, given (suite, test) names, around its one check line.
    lines = ["#include <%s>" % header, ""]
    for suite, tests in suites:
        for test in tests:
            lines.append(opener(suite_name(suite), test_name(test)))
            lines.append("    %s" % check)
            lines.append("}")
        lines.append("")
    return "\n".join(lines)


def gtest_source(suites):
    return macro_per_test_source(suites, "gtest/gtest.h", lambda s, t: "TEST(%s, %s) {" % (s, t),
                                 "EXPECT_TRUE(1 + 1 == 2);")


def doctest_source(suites, check="CHECK(1 + 1 == 2);"):
    lines = ["#include <doctest/doctest.h>", ""]
    for suite, tests in suites:
        lines.append('TEST_SUITE("%s") {' % suite_name(suite))
        for test in tests:
            lines.append('TEST_CASE("%s") {' % test_name(test))
            lines.append("    %s" % check)
            lines.append("}")
        lines.append("}")
        lines.append("")
    return "\n".join(lines)


def catch2_source(suites):
    return macro_per_test_source(suites, "catch2/catch.hpp",
                                 lambda s, t: 'TEST_CASE("%s.%s", "[%s]") {' % (s, t, s),
                                 "CHECK(1 + 1 == 2);")


def quorun_declared_source(suites):
    # Declared tests, each with one comparison of two ints: the header a module source includes.
    return macro_per_test_source(suites, "quorunittesting/Testing.h",
                                 lambda s, t: "QUORUN_TEST(%s, %s) {" % (s, t),
                                 "QUORUN_CHECK_EQ(1 + 1, 2);")


def doctest_eq_source(suites):
    return doctest_source(suites, "CHECK_EQ(1 + 1, 2);")


def string_floor_source(_suites):
    # The floor of the compile-time comparison: a source that includes only <string>.
    return "#include <string>\n"


# Sources of the compile-time comparison only: declared tests with one comparison each against
# doctest's TEST_CASE with one CHECK_EQ, and the floor.
COMPILE_ONLY = {
    "quorun_declared": quorun_declared_source,
    "doctest_eq": doctest_eq_source,
    "string_floor": string_floor_source,
}

FRAMEWORKS = {
    "quorun": quorun_source,
    "gtest": gtest_source,
    "doctest": doctest_source,
    "catch2": catch2_source,
}

MAINS = {
    "doctest_main.cpp": "#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN\n#include <doctest/doctest.h>\n",
    "catch2_main.cpp": "#define CATCH_CONFIG_MAIN\n#include <catch2/catch.hpp>\n",
}


TABLE_CASES_PER_SUITE = 1000


def table_source(size):
    suites = (size + TABLE_CASES_PER_SUITE - 1) // TABLE_CASES_PER_SUITE
    lines = ["#include <quorunittesting/TestMacros.h>", "",
             "#include <string>", "",
             "namespace {", "",
             "using quorunittesting::TestContext;",
             "using quorunittesting::TestFunction;", "",
             "constexpr int kCases = %d;" % size,
             "constexpr int kCasesPerSuite = %d;" % TABLE_CASES_PER_SUITE, "",
             "void Trivial(TestFunction&, TestContext&) {",
             "    QUORUN_CHECK(1 + 1 == 2);",
             "}", "",
             "// Prefix followed by inNumber in inDigits decimal digits.",
             "template <class String> String Numbered(const char* inPrefix, int inNumber, int inDigits) {",
             "    String text(inPrefix, inPrefix + std::char_traits<char>::length(inPrefix));",
             "    text.resize(text.size() + inDigits);",
             "    for (int digit = 0; digit < inDigits; ++digit, inNumber /= 10) {",
             "        text[text.size() - 1 - digit] = static_cast<typename String::value_type>(u'0' + inNumber % 10);",
             "    }",
             "    return text;",
             "}", "",
             "// Suite inSuite (from 1) of %s: cases Test%%07d numbered on through the tree." % "Suite%04d",
             "template <int inSuite> quorunittesting::Test* MakeSuite() {",
             "    auto* suite = new quorunittesting::TestSuite(Numbered<std::string>(\"Suite\", inSuite, 4));",
             "    const int first = (inSuite - 1) * kCasesPerSuite + 1;",
             "    for (int index = first; index < first + kCasesPerSuite && index <= kCases; ++index) {",
             "        suite->AddTest(new TestFunction(Numbered<vaziduze::UTF16String>(\"Test\", index, 7), &Trivial));",
             "    }",
             "    return suite;",
             "}", "",
             "} // namespace", ""]
    for suite in range(1, suites + 1):
        lines.append('QUORUN_REGISTER_TEST("%s", &MakeSuite<%d>);' % (suite_name(suite), suite))
    lines.append("")
    return "\n".join(lines)


def suites_of(count):
    """(suite index, [test indices]) for count tests, numbered from 1."""
    result = []
    for first in range(1, count + 1, TESTS_PER_SUITE):
        suite = (first - 1) // TESTS_PER_SUITE + 1
        result.append((suite, list(range(first, min(first + TESTS_PER_SUITE, count + 1)))))
    return result


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    outdir = sys.argv[1]
    arguments = sys.argv[2:]
    table_sizes = []
    if "--table" in arguments:
        table_sizes = [int(argument) for argument in arguments[arguments.index("--table") + 1:]]
        arguments = arguments[:arguments.index("--table")]
    sizes = [int(argument) for argument in arguments]
    for size in table_sizes:
        write_if_changed(os.path.join(outdir, "table_%d.cpp" % size), table_source(size))
    for name, text in MAINS.items():
        write_if_changed(os.path.join(outdir, name), text)
    for size in sizes:
        suites = suites_of(size)
        for framework, make in FRAMEWORKS.items():
            per_source = TESTS_PER_SOURCE[framework] // TESTS_PER_SUITE
            folder = os.path.join(outdir, "%s_%d" % (framework, size))
            for part in range(0, len(suites), per_source):
                path = os.path.join(folder, "part%03d.cpp" % (part // per_source))
                write_if_changed(path, make(suites[part:part + per_source]))
    for framework, make in list(FRAMEWORKS.items()) + list(COMPILE_ONLY.items()):
        write_if_changed(os.path.join(outdir, "compile100", framework + ".cpp"),
                         make(suites_of(TESTS_PER_SUITE)))


if __name__ == "__main__":
    main()
