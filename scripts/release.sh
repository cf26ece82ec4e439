#!/usr/bin/env bash
# The release: builds the shipped programs (hardened, stripped) in
# build-release/ and dist/Lumbrel-<version>-win32.zip, laid out like a hub's folder, then
# prints the shipped sizes against their goal, the zip's listing and the
# sha256 of the DLL, the EXE and the zip.
# Run as root on Debian 12:  bash scripts/release.sh
set -u
source "$(dirname "$0")/lib/common.sh"

# A build folder of its own, without the tests: the tests' build/ keeps its
# tests and the binaries that match them.
BUILD_DIR=$PROJECT_ROOT/build-release

# Each deliverable at most this many bytes as shipped.
SIZE_GOAL=$((300 * 1024))

ensure_packages python3 || exit 1
# The zip is made in every build; the tests are not needed for it.
configure_and_build -DLUMBREL_TESTS=OFF
built=$?
# The wineserver of the build's prefix (the example triggers are written
# under Wine) ends before this command does.
WINEPREFIX=$BUILD_DIR/wineprefix wineserver -w 2>/dev/null
[ $built -eq 0 ] || { echo "build failed" >&2; exit 1; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD_DIR/CMakeCache.txt")
zip=dist/Lumbrel-$version-win32.zip
cd "$PROJECT_ROOT" || exit 1
[ -n "$version" ] && [ -f "$zip" ] || { echo "the build made no $zip" >&2; exit 1; }

say "shipped sizes (goal: at most $SIZE_GOAL bytes each)"
status=0
for file in dist/Lumbrel.dll dist/Sornak.exe; do
    size=$(stat -c %s "$file")
    verdict=ok
    [ "$size" -le "$SIZE_GOAL" ] || { verdict="over the goal"; status=1; }
    printf '    %-20s %9d bytes  %s\n' "$file" "$size" "$verdict"
done

say "$zip"
python3 -m zipfile -l "$zip"

say "sha256"
sha256sum dist/Lumbrel.dll dist/Sornak.exe "$zip"
exit $status
