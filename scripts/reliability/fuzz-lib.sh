# Shared by fuzz-smoke and fuzz-long: finds clang, builds the fuzz targets and runs one target.
# Source it after ../lib.sh.
#
#   QUORUN_FUZZ_BUILD   build folder (default build/fuzz in the repository)
#   QUORUN_FUZZ_CXX     the clang++ to use (default: clang++-14, else clang++)

QUORUN_FUZZ_TARGETS=(console selection conversions)
QUORUN_FUZZ_DIR="${QUORUN_FUZZ_BUILD:-$QUORUN_ROOT/build/fuzz}"

# Prints the clang++ to use, or nothing when there is none with libFuzzer.
quorun_fuzz_compiler() {
    local candidate
    for candidate in ${QUORUN_FUZZ_CXX:-clang++-14 clang++}; do
        command -v "$candidate" >/dev/null 2>&1 || continue
        if echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
            "$candidate" -x c++ -fsanitize=fuzzer -o /dev/null - >/dev/null 2>&1; then
            echo "$candidate"
            return
        fi
    done
}

# quorun_fuzz_build COMPILER: configures (only the library and the fuzz targets) and builds.
quorun_fuzz_build() {
    quorun_heading "fuzz: configure $QUORUN_FUZZ_DIR with $1"
    quorun_configure "$QUORUN_FUZZ_DIR" -DCMAKE_CXX_COMPILER="$1" -DCMAKE_BUILD_TYPE=Debug \
        -DQUORUN_WERROR=ON -DQUORUN_BUILD_FUZZ=ON -DQUORUN_BUILD_TESTS=OFF \
        -DQUORUN_BUILD_HOST=OFF >/dev/null
    quorun_heading "fuzz: build"
    quorun_build "$QUORUN_FUZZ_DIR" quorun_fuzz_targets
}

# quorun_fuzz_run TARGET CORPUS_DIR [LIBFUZZER_OPTION]...: runs fuzz_TARGET on CORPUS_DIR (new
# inputs go there) and the committed seeds; a crash leaves its input in the build folder as
# crash-TARGET-*. Prints the number of executions.
quorun_fuzz_run() {
    local target="$1" corpus="$2"
    shift 2
    local log="$QUORUN_FUZZ_DIR/fuzz-$target.log" status=0
    mkdir -p "$corpus"
    quorun_heading "fuzz: $target $*"
    ASAN_OPTIONS="detect_leaks=1:halt_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
        UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}" \
        "$QUORUN_FUZZ_DIR/fuzz/fuzz_$target" -print_final_stats=1 \
        -artifact_prefix="$QUORUN_FUZZ_DIR/crash-$target-" "$@" \
        "$corpus" "$QUORUN_ROOT/fuzz/corpus/$target" >"$log" 2>&1 || status=$?
    local runs
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
    # With -fork the workers report in lines "#N: cov: ...".
    [[ -n $runs ]] || runs="$(sed -n 's/^#\([0-9]*\): cov:.*/\1/p' "$log" | tail -n 1)"
    if ((status != 0)); then
        tail -n 60 "$log" >&2
        quorun_note "fuzz: $target FAILED (exit $status); log $log; the input is in" \
            "$QUORUN_FUZZ_DIR/crash-$target-*: fix the fault, then add the input to fuzz/corpus/$target"
        return 1
    fi
    echo "fuzz: $target ok, ${runs:-?} executions"
}
