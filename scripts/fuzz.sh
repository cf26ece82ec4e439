#!/usr/bin/env bash
# Fuzzes every harness of tests/native/fuzz for SECONDS each (default 60),
# all at once, each from its corpus in the repository (new inputs go to
# build-native/fuzz-corpus/, never into the repository), then prints each
# harness's executions and coverage. A finding stops that harness and leaves
# its input in build-native/fuzz-findings/; the command then fails.
# Run as root on Debian 12:  bash scripts/fuzz.sh [SECONDS]
set -u
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/native.sh"

seconds=${1:-60}
case "$seconds" in
    '' | *[!0-9]*) echo "usage: bash scripts/fuzz.sh [SECONDS]" >&2; exit 2 ;;
esac

native_configure_and_build || { echo "native build failed" >&2; exit 1; }

corpora=$PROJECT_ROOT/tests/native/fuzz/corpus
work=$NATIVE_BUILD_DIR/fuzz-corpus
findings=$NATIVE_BUILD_DIR/fuzz-findings
logs=$NATIVE_BUILD_DIR/fuzz-logs
rm -rf "$logs" && mkdir -p "$work" "$findings" "$logs" || exit 1

say "fuzzing each harness for $seconds s"
pids=()
names=()
while IFS=: read -r name max_len; do
    [ -n "$name" ] || continue
    mkdir -p "$work/$name" "$findings/$name"
    "$NATIVE_BUILD_DIR/fuzz/$name" -max_total_time="$seconds" -max_len="$max_len" -print_final_stats=1 \
        -artifact_prefix="$findings/$name/" "$work/$name" "$corpora/$name" >"$logs/$name.log" 2>&1 &
    pids+=($!)
    names+=("$name")
done <"$NATIVE_BUILD_DIR/fuzz_targets.txt"

status=0
results=()
for i in "${!pids[@]}"; do
    wait "${pids[$i]}"
    results+=($?)
done

printf '%-22s %12s %8s %8s %7s  %s\n' harness executions exec/s cov ft result
for i in "${!names[@]}"; do
    name=${names[$i]}
    log=$logs/$name.log
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    # The last status line libFuzzer printed: "#N ... cov: C ft: F ...".
    line=$(grep -E '^#[0-9]+' "$log" | tail -1)
    cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$line")
    ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$line")
    result=clean
    if [ "${results[$i]}" -ne 0 ]; then
        result="FINDING (see $log)"
        status=1
    fi
    printf '%-22s %12s %8s %8s %7s  %s\n' "$name" "${executions:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "$result"
done
exit $status
