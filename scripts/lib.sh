# Shared helpers for the scripts in this folder. Source it; it defines functions and a few
# variables and runs nothing else.
#
#   QUORUN_ROOT   the repository root (the parent of this folder)
#   QUORUN_JOBS   parallel jobs for builds and tests (override with QUORUN_JOBS=N)

QUORUN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
QUORUN_JOBS="${QUORUN_JOBS:-$(nproc 2>/dev/null || echo 2)}"

# Messages go to standard error so that a script's own output stays clean.
quorun_note() { printf '%s\n' "$*" >&2; }
quorun_heading() { printf '\n== %s\n' "$*" >&2; }
quorun_die() {
    printf 'error: %s\n' "$*" >&2
    exit 1
}

# Runs a command as root: directly when we are root, through sudo otherwise.
quorun_as_root() {
    if [[ $(id -u) -eq 0 ]]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        quorun_die "need root to run '$*' and sudo is not installed"
    fi
}

# quorun_configure BUILD_DIR [CMAKE_ARGUMENT]...
# Configures the project with Ninja into BUILD_DIR (relative paths are taken from the root).
quorun_configure() {
    local dir="$1"
    shift
    [[ $dir == /* ]] || dir="$QUORUN_ROOT/$dir"
    cmake -S "$QUORUN_ROOT" -B "$dir" -G Ninja "$@"
}

# quorun_ctest_counts LOG: prints "FAILED TOTAL" from the last closing line of a CTest log
# ("NN% tests passed, F tests failed out of T"); prints nothing when the log has none.
quorun_ctest_counts() {
    sed -n 's/.*tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\).*/\1 \2/p' "$1" |
        tail -n 1
}

# quorun_ctest_skipped LOG: prints the name of every test a CTest log lists as skipped, one a
# line (from its closing list "The following tests did not run:").
quorun_ctest_skipped() {
    sed -n 's/^[[:space:]]*[0-9][0-9]* - \(.*\) (Skipped)$/\1/p' "$1"
}

# quorun_ctest_skip_reasons JUNIT: prints "NAME: REASON" for every skipped test of a report that
# ctest --output-junit wrote; the reason is the first line of the test's skip message.
quorun_ctest_skip_reasons() {
    awk '
        function text(s) {
            gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s)
            gsub(/&apos;/, "\047", s); gsub(/&amp;/, "\\&", s)
            return s
        }
        /<testcase name="/ {
            match($0, /name="[^"]*"/)
            name = text(substr($0, RSTART + 6, RLENGTH - 7))
            notrun = $0 ~ /status="notrun"/
            skipped = 0; reason = ""; take = 0
            next
        }
        !notrun { next }
        /<skipped/ { skipped = 1 }
        take { take = 0; if ($0 !~ /^\[  SKIPPED \]/) reason = text($0) }
        /: Skipped$/ { take = 1 }
        /<\/testcase>/ {
            if (skipped) print name ": " (reason == "" ? "(no reason given)" : reason)
            notrun = 0
        }
    ' "$1"
}

# quorun_build BUILD_DIR [NINJA_TARGET]...
quorun_build() {
    local dir="$1"
    shift
    [[ $dir == /* ]] || dir="$QUORUN_ROOT/$dir"
    cmake --build "$dir" --parallel "$QUORUN_JOBS" ${1+--target "$@"}
}
