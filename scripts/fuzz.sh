#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang in a build of their own and runs each one for
# SECONDS (default 20), after its regression inputs. New inputs go to a work corpus in the build folder,
# findings to "<build>/fuzz-findings/". Exits non-zero when any target finds something.
#   scripts/fuzz.sh [SECONDS] [TARGET...]      e.g. scripts/fuzz.sh 600 sql dbupdate
# Environment: FUZZ_BUILD_DIR (build-fuzz), FUZZ_JOBS (targets run at once, default 4).
set -euo pipefail
cd "$(dirname "$0")/.."
SRC="$PWD"
SECONDS_EACH="${1:-20}"
shift || true
BUILD="${FUZZ_BUILD_DIR:-build-fuzz}"
JOBS="${FUZZ_JOBS:-4}"

if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz: clang++ not found; fuzz targets skipped"
    exit 0
fi

launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
mkdir -p "$BUILD"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DBOOTHWISE_FUZZ=ON \
    "${launcher[@]}" >"$BUILD/fuzz-configure.log" 2>&1 || { cat "$BUILD/fuzz-configure.log"; exit 1; }
cmake --build "$BUILD" -j "${BUILD_JOBS:-8}" --target fuzz_targets

ALL_TARGETS=(config content dbupdate sql leadfile settingsstore dateutil colorutil escapeutil)
TARGETS=("$@")
[ ${#TARGETS[@]} -eq 0 ] && TARGETS=("${ALL_TARGETS[@]}")

OUT="$SRC/$BUILD/fuzz-run"
FINDINGS="$SRC/$BUILD/fuzz-findings"
rm -rf "$OUT"
mkdir -p "$OUT" "$FINDINGS"
# Temporary folders of the targets (their HOME, Qt's temporary files) stay inside the build folder.
export TMPDIR="$OUT/tmp"
mkdir -p "$TMPDIR"
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_stack_use_after_return=0:handle_abort=1}"
export LSAN_OPTIONS="suppressions=$SRC/tests/fuzz/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen

run_target() {
    local t="$1" bin="$SRC/$BUILD/tests/fuzz/fuzz_$1" log="$OUT/$1.log" work="$SRC/$BUILD/fuzz-corpus/$1"
    local status=ok
    mkdir -p "$work"
    : >"$log"
    # Every input that once failed runs first, each one on its own.
    local reg="$SRC/tests/fuzz/regressions/$t"
    if [ -d "$reg" ] && [ -n "$(ls -A "$reg")" ]; then
        echo "--- regressions" >>"$log"
        local seed
        for seed in "$reg"/*; do
            # In a subshell, so the shell's note on a killed target goes to the log too.
            if ! ("$bin" -timeout=60 -rss_limit_mb=4096 "$seed") >>"$log" 2>&1; then
                status=regression
                echo "$(basename "$seed")" >>"$OUT/$t.failed-seeds"
            fi
        done
    fi
    local dict=()
    [ -f "$SRC/tests/fuzz/$t.dict" ] && dict=(-dict="$SRC/tests/fuzz/$t.dict")
    echo "--- fuzzing ${SECONDS_EACH}s" >>"$log"
    if ! ("$bin" -max_total_time="$SECONDS_EACH" -timeout=60 -rss_limit_mb=4096 -print_final_stats=1 \
        "${dict[@]}" -artifact_prefix="$FINDINGS/$t-" "$work" "$SRC/tests/fuzz/corpus/$t") >>"$log" 2>&1; then
        [ "$status" = ok ] && status=finding || status="$status+finding"
    fi
    echo "$status" >"$OUT/$t.status"
}
export -f run_target
export SRC BUILD OUT FINDINGS SECONDS_EACH

printf '%s\n' "${TARGETS[@]}" | xargs -P "$JOBS" -I{} bash -c 'run_target {}'

failed=0
echo
echo "fuzz summary (${SECONDS_EACH}s each)"
printf '%-14s %-11s %12s %8s %8s  %s\n' target result executions cov ft finding
for t in "${TARGETS[@]}"; do
    log="$OUT/$t.log"
    status="$(cat "$OUT/$t.status" 2>/dev/null || echo missing)"
    # Executions and coverage of the fuzzing run (after the regression inputs).
    runs="$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | tail -1 | grep -oE '[0-9]+$' || true)"
    cov="$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+' || true)"
    ft="$(grep -oE 'ft: [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+' || true)"
    artifact="$(grep -oE 'Test unit written to [^ ]+' "$log" | tail -1 | sed 's/Test unit written to //' || true)"
    printf '%-14s %-11s %12s %8s %8s  %s\n' "$t" "$status" "${runs:--}" "${cov:--}" "${ft:--}" "$artifact"
    if [ "$status" != ok ]; then
        failed=1
        [ -f "$OUT/$t.failed-seeds" ] && sed 's/^/    regression seed fails: /' "$OUT/$t.failed-seeds"
        grep -E 'FUZZ FINDING|ERROR: |runtime error' "$log" | sort -u | head -6 | sed 's/^/    /'
    fi
done
if [ "$failed" -ne 0 ]; then
    echo "fuzz: FAILED (logs in $OUT, inputs in $FINDINGS)"
    exit 1
fi
echo "fuzz: no findings"
