#!/usr/bin/env bash
# Line and branch coverage of each product file the native lane builds, by
# its table tests and one replay of every fuzzing corpus and kept finding:
# the native lane built again with clang's source-based coverage
# (build-coverage/), its ctest run, the profiles merged, one line a file.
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
LLVM_PROFILE_FILE="$profiles/%p.profraw" ctest --test-dir "$NATIVE_BUILD_DIR" -j "$(nproc)" >"$profiles/ctest.log" 2>&1
tests=$?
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

python3 - "$profiles/summary.json" "$PROJECT_ROOT/" <<'EOF'
import json, sys

data = json.load(open(sys.argv[1]))["data"][0]
root = sys.argv[2]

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
EOF
if [ "$tests" -ne 0 ]; then
    echo "some native tests failed (see $profiles/ctest.log): the figures are of a failing suite" >&2
    exit 1
fi
