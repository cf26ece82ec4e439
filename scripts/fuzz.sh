#!/usr/bin/env bash
# Fuzzes every harness of tests/native/fuzz (or the ones named) for SECONDS
# each (default 60), as many at a time as the machine has cores, so that
# each harness's time is its own CPU time; then prints each harness's CPU
# time, executions and coverage. Each starts from its corpus, its kept
# findings (regressions/) and its dictionary, with a time limit per input and
# a memory limit. New inputs go to build-native/fuzz-corpus/; with --merge,
# those that reach code the corpus does not are then added to the corpus in
# the repository (to commit). A finding stops that harness, is copied into
# tests/native/fuzz/regressions/<harness>/ (ctest replays it from the next
# build on: commit it with the fix), and the command fails.
# Run as root on Debian 12:  bash scripts/fuzz.sh [--merge] [SECONDS] [HARNESS...]
# FUZZ_JOBS sets how many run at a time.
set -u
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/native.sh"

usage() { echo "usage: bash scripts/fuzz.sh [--merge] [SECONDS] [HARNESS...]" >&2; exit 2; }
merge=0
if [ "${1:-}" = --merge ]; then
    merge=1
    shift
fi
seconds=60
case "${1:-}" in
    '') ;;
    *[!0-9]*) ;;
    *) seconds=$1; shift ;;
esac
[ "$seconds" -gt 0 ] 2>/dev/null || usage
wanted=("$@")

# Per input: a slow one is a finding; memory past the limit is one too.
INPUT_TIMEOUT=10
RSS_LIMIT_MB=2048

native_configure_and_build || { echo "native build failed" >&2; exit 1; }

fuzz_dir=$PROJECT_ROOT/tests/native/fuzz
work=$NATIVE_BUILD_DIR/fuzz-corpus
findings=$NATIVE_BUILD_DIR/fuzz-findings
logs=$NATIVE_BUILD_DIR/fuzz-logs
rm -rf "$logs" && mkdir -p "$work" "$findings" "$logs" || exit 1

names=()
lengths=()
while IFS=: read -r name max_len; do
    [ -n "$name" ] || continue
    if [ ${#wanted[@]} -gt 0 ] && ! printf '%s\n' "${wanted[@]}" | grep -qx "$name"; then
        continue
    fi
    names+=("$name")
    lengths+=("$max_len")
done <"$NATIVE_BUILD_DIR/fuzz_targets.txt"
[ ${#names[@]} -gt 0 ] || { echo "no harness named ${wanted[*]}" >&2; exit 2; }

jobs=${FUZZ_JOBS:-$(nproc)}
[ "$jobs" -ge 1 ] 2>/dev/null || jobs=1
[ "$jobs" -gt ${#names[@]} ] && jobs=${#names[@]}

# One harness: its log, its CPU seconds (user + system) and its exit code
# in the logs folder.
fuzz_one() {
    local name=$1 max_len=$2
    local inputs=("$work/$name" "$fuzz_dir/corpus/$name")
    [ -d "$fuzz_dir/regressions/$name" ] && inputs+=("$fuzz_dir/regressions/$name")
    local options=(-max_total_time="$seconds" -max_len="$max_len" -timeout=$INPUT_TIMEOUT
        -rss_limit_mb=$RSS_LIMIT_MB -print_final_stats=1 -artifact_prefix="$findings/$name/")
    [ -f "$fuzz_dir/dictionaries/$name.dict" ] && options+=(-dict="$fuzz_dir/dictionaries/$name.dict")
    local TIMEFORMAT='%3U %3S'
    { time "$NATIVE_BUILD_DIR/fuzz/$name" "${options[@]}" "${inputs[@]}" >"$logs/$name.log" 2>&1; } 2>"$logs/$name.cpu"
    echo $? >"$logs/$name.rc"
}

say "fuzzing ${#names[@]} harnesses for $seconds s each, $jobs at a time"
running=0
for i in "${!names[@]}"; do
    name=${names[$i]}
    rm -rf "${findings:?}/$name" && mkdir -p "$work/$name" "$findings/$name" || exit 1
    if [ "$running" -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
    fi
    fuzz_one "$name" "${lengths[$i]}" &
    running=$((running + 1))
done
wait

status=0
kept_any=0
printf '%-24s %7s %11s %8s %6s %7s %7s  %s\n' harness cpu_s executions exec/s cov ft merged result
for i in "${!names[@]}"; do
    name=${names[$i]}
    log=$logs/$name.log
    cpu=$(awk '{ printf "%.1f", $1 + $2 }' "$logs/$name.cpu" 2>/dev/null)
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    # The last status line libFuzzer printed: "#N ... cov: C ft: F ...".
    line=$(grep -E '^#[0-9]+' "$log" | tail -1)
    cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$line")
    ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$line")
    result=clean
    merged=-
    if [ "$(cat "$logs/$name.rc" 2>/dev/null)" != 0 ]; then
        status=1
        kept=$fuzz_dir/regressions/$name
        mkdir -p "$kept"
        result="FINDING (see $log)"
        for finding in "$findings/$name"/*; do
            [ -f "$finding" ] || continue
            cp "$finding" "$kept/" && result="$result; kept as ${kept#"$PROJECT_ROOT"/}/$(basename "$finding")" &&
                kept_any=1
        done
    elif [ "$merge" = 1 ]; then
        corpus=$fuzz_dir/corpus/$name
        before=$(find "$corpus" -type f | wc -l)
        "$NATIVE_BUILD_DIR/fuzz/$name" -merge=1 -max_len="${lengths[$i]}" -timeout=$INPUT_TIMEOUT \
            -rss_limit_mb=$RSS_LIMIT_MB "$corpus" "$work/$name" >"$logs/$name.merge.log" 2>&1 || {
            result="merge failed (see $logs/$name.merge.log)"
            status=1
        }
        merged=$(($(find "$corpus" -type f | wc -l) - before))
    fi
    printf '%-24s %7s %11s %8s %6s %7s %7s  %s\n' "$name" "${cpu:-?}" "${executions:-?}" "${rate:-?}" "${cov:-?}" \
        "${ft:-?}" "$merged" "$result"
done
if [ "$kept_any" = 1 ]; then
    echo "A finding's input is kept in tests/native/fuzz/regressions/<harness>/: commit it with the fix. It"
    echo "replays alone with build-native/fuzz/<harness> FILE, and in ctest (fuzz.<harness>.regressions) from"
    echo "the next build on."
fi
exit $status
