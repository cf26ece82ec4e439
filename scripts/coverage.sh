#!/usr/bin/env bash
# Line and branch coverage of each product file the native lane builds, by
# its table tests and one replay of every fuzzing corpus and kept finding:
# the native lane built again with clang's source-based coverage
# (build-coverage/), its ctest run, the profiles merged, one line a file.
# Then the same for each fuzzing harness alone, one line a harness: the
# product's lines and branches its corpus and kept findings reach, of those
# built into it.
# Run as root on Debian 12:  bash scripts/coverage.sh
set -u
source "$(dirname "$0")/lib/common.sh"
NATIVE_BUILD_DIR=$PROJECT_ROOT/build-coverage
source "$(dirname "$0")/lib/native.sh"

ensure_packages llvm-14 python3 || exit 1
# The flags reach the first configuration of the folder, through the
# variables CMake takes its defaults from.
coverage_flags="-fprofile-instr-generate -fcoverage-mapping"
export CFLAGS="$coverage_flags" CXXFLAGS="$coverage_flags" LDFLAGS="-fprofile-instr-generate"
native_configure_and_build || { echo "native build with coverage failed" >&2; exit 1; }

profiles=$NATIVE_BUILD_DIR/profiles
rm -rf "$profiles" && mkdir -p "$profiles" || exit 1
say "running the native tests and replaying the corpora with coverage"
# A failing test still leaves its profile; the figures are then those of a
# red suite, which is said below.
LLVM_PROFILE_FILE="$profiles/%p.profraw" ctest --test-dir "$NATIVE_BUILD_DIR" -j "$(test_jobs)" --timeout "$(test_timeout)" >"$profiles/ctest.log" 2>&1
tests=$?
# Each harness's replay again, its profile apart.
harness_profiles=$NATIVE_BUILD_DIR/harness-profiles
rm -rf "$harness_profiles" && mkdir -p "$harness_profiles" || exit 1
fuzz_dir=$PROJECT_ROOT/tests/native/fuzz
harnesses=()
while IFS=: read -r name max_len; do
    [ -n "$name" ] || continue
    harnesses+=("$name")
    LLVM_PROFILE_FILE="$harness_profiles/$name.corpus.profraw" "$NATIVE_BUILD_DIR/fuzz/$name" -runs=0 -timeout=10 \
        -max_len="$max_len" "$fuzz_dir/corpus/$name" >"$harness_profiles/$name.log" 2>&1 || tests=1
    # Kept findings one by one, each whole, as ctest runs them.
    if [ -d "$fuzz_dir/regressions/$name" ]; then
        LLVM_PROFILE_FILE="$harness_profiles/$name.regressions.profraw" "$NATIVE_BUILD_DIR/fuzz/$name" -timeout=10 \
            "$fuzz_dir/regressions/$name"/* >>"$harness_profiles/$name.log" 2>&1 || tests=1
    fi
done <"$NATIVE_BUILD_DIR/fuzz_targets.txt"
llvm-profdata-14 merge -sparse "$profiles"/*.profraw -o "$profiles/merged.profdata" || exit 1

# Every program of the lane, and the product's own files among what they
# were built from (not the tests, the harnesses or the benchmark).
objects=()
while IFS= read -r program; do
    [ ${#objects[@]} -gt 0 ] && objects+=(-object)
    objects+=("$program")
done < <(find "$NATIVE_BUILD_DIR" -path "$NATIVE_BUILD_DIR/CMakeFiles" -prune -o -type f -perm -u+x -print |
    while IFS= read -r file; do [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] && echo "$file"; done)
mapfile -t sources < <(cd "$PROJECT_ROOT" && git ls-files -- '*.cpp' '*.h' ':!tests/' ':!bench/' |
    sed "s|^|$PROJECT_ROOT/|")
llvm-cov-14 export -summary-only -instr-profile "$profiles/merged.profdata" "${objects[@]}" "${sources[@]}" \
    >"$profiles/summary.json" || exit 1
for name in "${harnesses[@]}"; do
    llvm-profdata-14 merge -sparse "$harness_profiles/$name".*.profraw -o "$harness_profiles/$name.profdata" &&
        llvm-cov-14 export -summary-only -instr-profile "$harness_profiles/$name.profdata" \
            "$NATIVE_BUILD_DIR/fuzz/$name" "${sources[@]}" >"$harness_profiles/$name.json" || exit 1
done

python3 - "$profiles/summary.json" "$PROJECT_ROOT/" "$harness_profiles" "${harnesses[@]}" <<'EOF'
import json, os, sys

data = json.load(open(sys.argv[1]))["data"][0]
root = sys.argv[2]
harness_profiles, harnesses = sys.argv[3], sys.argv[4:]

def cell(part):
    count, covered = part["count"], part["covered"]
    share = f"{100.0 * covered / count:5.1f}%" if count else "    -"
    return f"{covered:>5}/{count:<5} {share}"

print(f"{'file':<48} {'lines':>18} {'branches':>18}")
for entry in sorted(data["files"], key=lambda e: e["filename"]):
    name = entry["filename"].removeprefix(root)
    print(f"{name:<48} {cell(entry['summary']['lines']):>18} {cell(entry['summary']['branches']):>18}")
totals = data["totals"]
print(f"{'total (' + str(len(data['files'])) + ' files)':<48} {cell(totals['lines']):>18} {cell(totals['branches']):>18}")

# A harness's figures are over the product files built into it that it
# reaches at all: the others are linked in only for what they define.
print()
print(f"{'harness (its corpus and kept findings)':<40} {'files':>5} {'lines':>18} {'branches':>18}")
for name in harnesses:
    files = json.load(open(os.path.join(harness_profiles, name + ".json")))["data"][0]["files"]
    reached = [f for f in files if f["summary"]["functions"]["covered"] > 0]
    sums = {}
    for part in ("lines", "branches"):
        sums[part] = {"count": sum(f["summary"][part]["count"] for f in reached),
                      "covered": sum(f["summary"][part]["covered"] for f in reached)}
    print(f"{name:<40} {len(reached):>5} {cell(sums['lines']):>18} {cell(sums['branches']):>18}")
EOF
if [ "$tests" -ne 0 ]; then
    echo "some native tests failed (see $profiles/ctest.log): the figures are of a failing suite" >&2
    exit 1
fi
