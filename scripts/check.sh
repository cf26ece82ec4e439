#!/usr/bin/env bash
# The checks besides the tests, over the code that ships (triggerfile/,
# triggerfolder/, plugin/, editor/, trigtool/, common/, previewhub/): cppcheck, clang-tidy (its checks are in
# .clang-tidy), the include graph of the product (no program's folder on
# another's include path, no circle, no plain code reaching a Windows or
# Winsock header, a file built only for Windows named *_win32.cpp and no
# plain target building one: scripts/include_graph.py) and
# clang-format's check of every C++ file of the project.
# Exits non-zero on any finding. Run as root on Debian 12:
#   bash scripts/check.sh                all checks
#   bash scripts/check.sh --no-format    cppcheck and clang-tidy only
set -u
source "$(dirname "$0")/lib/common.sh"

format=1
case "${1:-}" in
    "") ;;
    --no-format) format=0 ;;
    *) echo "usage: bash scripts/check.sh [--no-format]" >&2; exit 2 ;;
esac

ensure_packages cppcheck clang-tidy clang-format || exit 1
# The compile database tells both analysers each file's flags and include folders.
configure || { echo "configure failed" >&2; exit 1; }

cd "$PROJECT_ROOT" || exit 1
FOLDERS=(triggerfile triggerfolder plugin editor trigtool common previewhub)
mapfile -t sources < <(git ls-files "${FOLDERS[@]/%//*.cpp}")
status=0

say "cppcheck"
filters=()
for folder in "${FOLDERS[@]}"; do
    filters+=("--file-filter=$PROJECT_ROOT/$folder/*")
done
cppcheck --quiet --error-exitcode=1 --enable=warning,performance,portability --inline-suppr \
    --platform=win32A --library=windows --std=c++20 -j "$(build_jobs)" \
    --project="$BUILD_DIR/compile_commands.json" "${filters[@]}" || status=1

say "clang-tidy"
# clang parses the files as the cross compiler sees them: its target and its
# C++ library's include folders.
tidy_arguments=(--quiet -p "$BUILD_DIR" --extra-arg-before=--target=i686-w64-mingw32 --extra-arg=-nostdinc++)
while read -r folder; do
    tidy_arguments+=("--extra-arg=-isystem$folder")
done < <(i686-w64-mingw32-g++-posix -E -x c++ -v - </dev/null 2>&1 |
    sed -n '/#include <...> search starts here:/,/End of search list./p' | grep '/c++' | sed 's/^ *//')
findings=$(mktemp)
printf '%s\n' "${sources[@]}" | xargs -P "$(build_jobs)" -n 1 clang-tidy "${tidy_arguments[@]}" >"$findings" 2>&1 || status=1
grep -v -E '^[0-9]+ warnings? generated\.$' "$findings"
rm -f "$findings"

say "include graph"
python3 "$PROJECT_ROOT/scripts/include_graph.py" --check "$BUILD_DIR" || status=1

if [ $format -eq 1 ]; then
    say "clang-format"
    while read -r file; do
        if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
            echo "$file: not formatted as .clang-format says (clang-format -i $file)"
            status=1
        fi
    done < <(git ls-files '*.cpp' '*.h' '*.inc')
fi

[ $status -eq 0 ] && say "no findings"
exit $status
