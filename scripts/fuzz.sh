#!/usr/bin/env bash
# Fuzzes every harness of tests/native/fuzz (or the ones named) for SECONDS
# of wall-clock time each on average (default 60; libFuzzer's limit counts
# wall time), as many at a time as the machine has cores, then prints each
# harness's wall and CPU time, executions and coverage: on a loaded machine
# a harness gets less CPU than its seconds, which cpu_s shows.
# The time goes where coverage still grows: each harness first gets half its
# share; the other half of all of it then goes to the harnesses whose
# coverage (libFuzzer's features) grew in that first round, in proportion to
# how much, at most four shares each (all alike when none grew). Each starts
# from its corpus, its kept findings (regressions/), what --keep kept before
# and its dictionary, with a time limit per input and a memory limit. New
# inputs go to build-native/fuzz-corpus/. With --merge, those that reach
# code the corpus does not are then added to the corpus in the repository
# (to commit); with --keep DIR, they are put in DIR/<harness>/ instead (an
# artifact folder: a fresh clone's short run keeps what it found), and a
# finding's input also in DIR/findings/<harness>/. A finding stops that
# harness, is copied into tests/native/fuzz/regressions/<harness>/ (ctest
# replays it from the next build on: commit it with the fix), and the
# command fails.
# Run as root on Debian 12:  bash scripts/fuzz.sh [--merge | --keep DIR] [SECONDS] [HARNESS...]
# FUZZ_JOBS sets how many run at a time; NATIVE_32BIT=1 fuzzes the 32-bit
# build of the lane (build-native32/), as the programs ship.
set -u
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/native.sh"

usage() { echo "usage: bash scripts/fuzz.sh [--merge | --keep DIR] [SECONDS] [HARNESS...]" >&2; exit 2; }
merge=0
keep=""
case "${1:-}" in
    --merge) merge=1; shift ;;
    --keep)
        [ -n "${2:-}" ] || usage
        mkdir -p "$2" && keep=$(cd "$2" && pwd) || exit 1
        shift 2
        ;;
esac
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
# The most one harness gets in the second round, in first rounds' shares.
MOST_SHARES=4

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

# One harness for some seconds of wall time, round 1 or 2: its log, its
# wall, user and system seconds and its exit code in the logs folder.
fuzz_one() {
    local name=$1 max_len=$2 time=$3 round=$4
    local inputs=("$work/$name" "$fuzz_dir/corpus/$name")
    [ -d "$fuzz_dir/regressions/$name" ] && inputs+=("$fuzz_dir/regressions/$name")
    [ -n "$keep" ] && [ -d "$keep/$name" ] && inputs+=("$keep/$name")
    local options=(-max_total_time="$time" -max_len="$max_len" -timeout=$INPUT_TIMEOUT
        -rss_limit_mb=$RSS_LIMIT_MB -print_final_stats=1 -artifact_prefix="$findings/$name/")
    [ -f "$fuzz_dir/dictionaries/$name.dict" ] && options+=(-dict="$fuzz_dir/dictionaries/$name.dict")
    local TIMEFORMAT='%3R %3U %3S'
    { time "$NATIVE_BUILD_DIR/fuzz/$name" "${options[@]}" "${inputs[@]}" >"$logs/$name.$round.log" 2>&1; } \
        2>"$logs/$name.$round.cpu"
    echo $? >"$logs/$name.$round.rc"
}

# Runs the harnesses given as "index:seconds", jobs at a time.
run_round() {
    local round=$1 entry i time running=0
    shift
    for entry in "$@"; do
        i=${entry%%:*}
        time=${entry#*:}
        if [ "$running" -ge "$jobs" ]; then
            wait -n
            running=$((running - 1))
        fi
        fuzz_one "${names[$i]}" "${lengths[$i]}" "$time" "$round" &
        running=$((running + 1))
    done
    wait
}

# The features (ft) of a round's log: when the corpus was loaded, and last.
features_at_start() { sed -n 's/.*INITED.* ft: \([0-9]*\).*/\1/p' "$1" | head -1; }
features_last() { grep -E '^#[0-9]+' "$1" | tail -1 | sed -n 's/.* ft: \([0-9]*\).*/\1/p'; }
failed() { [ -f "$logs/$1.$2.rc" ] && [ "$(cat "$logs/$1.$2.rc")" != 0 ]; }

for name in "${names[@]}"; do
    rm -rf "${findings:?}/$name" && mkdir -p "$work/$name" "$findings/$name" || exit 1
done

first=$(((seconds + 1) / 2))
budget=$(((seconds - first) * ${#names[@]}))
say "fuzzing ${#names[@]} harnesses, $seconds s each on average, $jobs at a time: $first s each first"
round1=()
for i in "${!names[@]}"; do round1+=("$i:$first"); done
run_round 1 "${round1[@]}"

# Round 2: the rest of the time by how much each one's features grew.
grew=()
total_growth=0
for i in "${!names[@]}"; do
    log=$logs/${names[$i]}.1.log
    growth=0
    if ! failed "${names[$i]}" 1; then
        start=$(features_at_start "$log")
        last=$(features_last "$log")
        [ -n "$start" ] && [ -n "$last" ] && growth=$((last - start))
        [ "$growth" -lt 0 ] && growth=0
    fi
    grew[$i]=$growth
    total_growth=$((total_growth + growth))
done
round2=()
second=()
for i in "${!names[@]}"; do
    second[$i]=0
    failed "${names[$i]}" 1 && continue
    if [ "$total_growth" -gt 0 ]; then
        share=$((budget * grew[i] / total_growth))
    else
        share=$((seconds - first))
    fi
    most=$((MOST_SHARES * first))
    [ "$share" -gt "$most" ] && share=$most
    [ "$share" -gt 0 ] || continue
    second[$i]=$share
    round2+=("$i:$share")
done
if [ ${#round2[@]} -gt 0 ]; then
    say "second round: $budget s where coverage grew (${#round2[@]} harnesses)"
    run_round 2 "${round2[@]}"
fi

# Inputs of the work folder that reach code the corpus does not, into
# folder; prints how many.
keep_new_inputs() {
    local i=$1 folder=$2
    local name=${names[$i]}
    local trial=$NATIVE_BUILD_DIR/fuzz-merge/$name
    rm -rf "$trial" && mkdir -p "$trial" "$folder" || return 1
    cp "$fuzz_dir/corpus/$name"/* "$folder"/* "$trial/" 2>/dev/null
    local before
    before=$(ls "$trial")
    "$NATIVE_BUILD_DIR/fuzz/$name" -merge=1 -max_len="${lengths[$i]}" -timeout=$INPUT_TIMEOUT \
        -rss_limit_mb=$RSS_LIMIT_MB "$trial" "$work/$name" >"$logs/$name.merge.log" 2>&1 || return 1
    local added=0 file
    for file in "$trial"/*; do
        grep -qxF "$(basename "$file")" <<<"$before" && continue
        cp "$file" "$folder/" && added=$((added + 1))
    done
    echo "$added"
}

status=0
kept_any=0
# exec/cpu_s: executions per second of CPU.
printf '%-24s %7s %7s %11s %10s %6s %7s %6s %6s %7s  %s\n' harness wall_s cpu_s executions exec/cpu_s cov ft grew \
    more_s kept result
for i in "${!names[@]}"; do
    name=${names[$i]}
    wall=0
    cpu=0
    executions=0
    last_round=1
    for round in 1 2; do
        [ -f "$logs/$name.$round.log" ] || continue
        last_round=$round
        wall=$(awk -v sum="$wall" '{ printf "%.1f", sum + $1 }' "$logs/$name.$round.cpu" 2>/dev/null)
        cpu=$(awk -v sum="$cpu" '{ printf "%.1f", sum + $2 + $3 }' "$logs/$name.$round.cpu" 2>/dev/null)
        ran=$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$name.$round.log" | tail -1)
        executions=$((executions + ${ran:-0}))
    done
    log=$logs/$name.$last_round.log
    rate=$(awk -v n="$executions" -v s="$cpu" 'BEGIN { if (s > 0) printf "%d", n / s; else print "?" }')
    line=$(grep -E '^#[0-9]+' "$log" | tail -1)
    cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$line")
    ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$line")
    start=$(features_at_start "$logs/$name.1.log")
    growth=$([ -n "$start" ] && [ -n "$ft" ] && echo $((ft - start)) || echo "?")
    result=clean
    kept=-
    if failed "$name" 1 || failed "$name" 2; then
        status=1
        regressions=$fuzz_dir/regressions/$name
        mkdir -p "$regressions"
        result="FINDING (see $log)"
        for finding in "$findings/$name"/*; do
            [ -f "$finding" ] || continue
            cp "$finding" "$regressions/" && result="$result; kept as ${regressions#"$PROJECT_ROOT"/}/$(basename "$finding")" &&
                kept_any=1
            [ -n "$keep" ] && mkdir -p "$keep/findings/$name" && cp "$finding" "$keep/findings/$name/"
        done
    elif [ "$merge" = 1 ] || [ -n "$keep" ]; then
        folder=$fuzz_dir/corpus/$name
        [ -n "$keep" ] && folder=$keep/$name
        kept=$(keep_new_inputs "$i" "$folder") || {
            result="merge failed (see $logs/$name.merge.log)"
            kept=-
            status=1
        }
    fi
    printf '%-24s %7s %7s %11s %10s %6s %7s %6s %6s %7s  %s\n' "$name" "${wall:-?}" "${cpu:-?}" "$executions" "$rate" \
        "${cov:-?}" "${ft:-?}" "$growth" "${second[$i]}" "$kept" "$result"
done
if [ -n "$keep" ]; then
    echo "New inputs that reach code the corpora do not are in $keep/<harness>/ (the next run with --keep $keep"
    echo "starts from them); they join the corpora with: bash scripts/fuzz.sh --merge, or copied into"
    echo "tests/native/fuzz/corpus/<harness>/."
fi
if [ "$kept_any" = 1 ]; then
    echo "A finding's input is kept in tests/native/fuzz/regressions/<harness>/: commit it with the fix. It"
    echo "replays alone with build-native/fuzz/<harness> FILE, and in ctest (fuzz.<harness>.regressions) from"
    echo "the next build on."
fi
exit $status
