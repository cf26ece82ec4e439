#!/usr/bin/env bash
# The demo: builds Lumbrel.dll and Sornak.exe into dist/, lays out demo/ as a
# hub's folder (the release zip unpacked, its example triggers copied into
# Plugins\Lumbrels\), and runs its preview hub in the foreground on
# 127.0.0.1. Point a DC client at the address it prints; Ctrl+C stops it.
#
#   bash scripts/run.sh [--port N]   the hub (port 4111 unless told)
#   bash scripts/run.sh editor       the trigger editor instead (needs a display)
#
# Run as root on Debian 12 the first time: it installs what is missing.
set -u
source "$(dirname "$0")/lib/common.sh"

# A build folder of its own, without the tests: the tests' build/ keeps
# binaries that match its tests.
BUILD_DIR=$PROJECT_ROOT/build-demo
DEMO_DIR=$PROJECT_ROOT/demo
mode=hub
port=4111

usage() { sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; }

while [ $# -gt 0 ]; do
    case "$1" in
        editor) mode=editor ;;
        --port)
            port=${2:-}
            shift
            ;;
        -h | --help)
            usage
            exit 0
            ;;
        *)
            echo "unknown argument: $1" >&2
            usage >&2
            exit 2
            ;;
    esac
    shift
done
if ! [[ "$port" =~ ^[0-9]+$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
    echo "--port takes a number from 1 to 65535" >&2
    exit 2
fi

# Runs a Windows program under Wine: "$1" is the folder to run it in.
wine_in() {
    local folder=$1
    shift
    (cd "$folder" && wine "$@")
}

# demo/ as a hub's folder, laid out as the operator's guide says: the
# release zip unpacked into it, then the example triggers copied from its
# Lumbrel-examples\ into the Plugins\Lumbrels\ the zip made. Triggers of the
# operator's own stay (the zip holds no file in Plugins\Lumbrels\); the
# examples are copied anew each time.
lay_out_demo() {
    local zip
    zip=$(sed -n 's/^RELEASE_ZIP:INTERNAL=//p' "$BUILD_DIR/CMakeCache.txt")
    [ -n "$zip" ] && [ -f "$zip" ] || { echo "the build made no release zip" >&2; return 1; }
    python3 -m zipfile -e "$zip" "$DEMO_DIR" || return 1
    cp "$DEMO_DIR"/Lumbrel-examples/*.trig "$DEMO_DIR/Plugins/Lumbrels/" || return 1
    say "$DEMO_DIR is ${zip##*/} unpacked; example triggers in $DEMO_DIR/Plugins/Lumbrels:"
    local file
    for file in "$DEMO_DIR"/Lumbrel-examples/*.trig; do
        file=${file##*/}
        printf '    !%s\n' "${file%.trig}"
    done
}

# The build's own lines (trigtool's notes on the examples it writes among
# them) read as warnings to a newcomer: they are kept in a log, shown only
# when the build fails.
build_quietly() {
    local log=$BUILD_DIR/build.log
    mkdir -p "$BUILD_DIR" || return 1
    say "building in $BUILD_DIR"
    if ! configure_and_build -DLUMBREL_TESTS=OFF >"$log" 2>&1; then
        cat "$log" >&2
        echo "build failed; its output (above) is in $log" >&2
        return 1
    fi
}

ensure_packages || exit 1
build_quietly || exit 1
say "deliverables in $PROJECT_ROOT/dist:"
ls -l "$PROJECT_ROOT/dist"
use_wine_prefix

if [ "$mode" = editor ]; then
    if [ ! -f "$BUILD_DIR/editor/Sornak.exe" ]; then
        echo "$BUILD_DIR/editor/Sornak.exe has not been built" >&2
        exit 1
    fi
    if [ -z "${DISPLAY:-}" ]; then
        echo "the editor is a window: run this from a desktop session (DISPLAY is not set)" >&2
        exit 1
    fi
    mkdir -p "$DEMO_DIR/Plugins/Lumbrels" || exit 1
    say "opening Sornak.exe; triggers saved in $DEMO_DIR/Plugins/Lumbrels are live at the hub's next start"
    wine_in "$DEMO_DIR/Plugins/Lumbrels" "$BUILD_DIR/editor/Sornak.exe"
    exit $?
fi

lay_out_demo || { echo "could not lay out $DEMO_DIR" >&2; exit 1; }
say "starting the preview hub in $DEMO_DIR"
say "connect a DC client to dchub://127.0.0.1:$port and write !help, !rules or !faq (Ctrl+C stops the hub)"
# Through a pipe, so Wine writes the log as plain lines rather than drawing
# it on the terminal; the reader outlives Ctrl+C to show the hub's last lines.
wine_in "$DEMO_DIR" ./PreviewHub.exe --port "$port" | (trap '' INT && cat)
exit "${PIPESTATUS[0]}"
