#!/usr/bin/env bash
# Two builds of the same sources in two different folders must give the
# same bytes. Builds the release here, then again from a copy of the
# tracked files in a folder of another name and depth (and another umask,
# time zone and SOURCE_DATE_EPOCH), prints both builds' sha256 of
# Lumbrel.dll, Sornak.exe and the release zip, and fails on any difference. Run as root on Debian 12:  bash scripts/check_reproducible.sh
set -u
source "$(dirname "$0")/lib/common.sh"

# The sha256 lines of a release built in the project folder $1.
release_sums() {
    local root=$1 log
    log=$(env -u BUILD_DIR -u WINEPREFIX bash "$root/scripts/release.sh" 2>&1) || {
        printf '%s\n' "$log" >&2
        echo "the release build in $root failed" >&2
        return 1
    }
    printf '%s\n' "$log" | sed -n '/^==> sha256$/,$p' | sed 1d
}

again=$(mktemp -d /tmp/lumbrel-again.XXXXXX) || exit 1
copy=$again/another/checkout
trap 'rm -rf "$again"' EXIT

say "first build, in $PROJECT_ROOT"
first=$(release_sums "$PROJECT_ROOT") || exit 1
printf '%s\n' "$first"

say "second build, in $copy"
mkdir -p "$copy" || exit 1
(cd "$PROJECT_ROOT" && git ls-files -z | tar --null --ignore-failed-read -T - -cf -) | tar -x -C "$copy" || exit 1
# Under another umask, time zone and SOURCE_DATE_EPOCH: none of them may
# reach the bytes.
second=$(
    umask 077
    export TZ=Pacific/Kiritimati SOURCE_DATE_EPOCH=$(date +%s)
    release_sums "$copy"
)
result=$?
# The build's wine server for the copy's prefix ends before the copy goes
# (release.sh waits for it too, unless it was stopped half-way).
WINEPREFIX=$copy/build-release/wineprefix wineserver -w 2>/dev/null
[ $result -eq 0 ] || exit 1
printf '%s\n' "$second"

if [ "$first" != "$second" ]; then
    say "the two builds differ:"
    diff <(printf '%s\n' "$first") <(printf '%s\n' "$second")
    exit 1
fi
say "the two builds are identical"
