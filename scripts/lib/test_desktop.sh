#!/usr/bin/env bash
# The tests' desktop for one build folder: an X display with a window
# manager, the build's Wine prefix and a running wineserver, kept up by one
# process of its own between "start" and "stop". ctest runs the two as the
# set-up and clean-up of the test_desktop fixture; the wrapper that runs every
# Windows program of the tests reads the display from here.
#   bash scripts/lib/test_desktop.sh start|stop BUILD_DIR
set -u
if [ $# -ne 2 ] || { [ "$1" != start ] && [ "$1" != stop ] && [ "$1" != serve ]; }; then
    echo "usage: bash $0 start|stop BUILD_DIR" >&2
    exit 2
fi
command=$1
BUILD_DIR=$(cd "$2" && pwd) || exit 2
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

PID_FILE=$TEST_DESKTOP_DIR/pid
DISPLAY_FILE=$TEST_DESKTOP_DIR/display
LOG_FILE=$TEST_DESKTOP_DIR/log
LIMIT_SECONDS=60

# The pid of a keeper of this build's desktop that still runs, or nothing.
running_keeper() {
    local pid
    pid=$(cat "$PID_FILE" 2>/dev/null) || return 1
    [[ "$pid" =~ ^[0-9]+$ ]] || return 1
    # A process that has ended but is not yet reaped is not running; a pid
    # used again by another program is not ours.
    [ "$(ps -o stat= -p "$pid" 2>/dev/null | cut -c1)" != Z ] || return 1
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q "test_desktop.sh serve" || return 1
    echo "$pid"
}

keeper_gone() { ! running_keeper >/dev/null; }

stop_keeper() {
    local pid
    pid=$(running_keeper) || { rm -f "$PID_FILE" "$DISPLAY_FILE"; return 0; }
    kill -TERM "$pid"
    if ! wait_for $LIMIT_SECONDS keeper_gone; then
        echo "the test desktop (pid $pid) did not stop within $LIMIT_SECONDS s" >&2
        return 1
    fi
    rm -f "$PID_FILE" "$DISPLAY_FILE"
}

# The keeper: starts the desktop, says where it is, and stops it when told.
serve() {
    local sleeper=""
    finish() {
        [ -n "$sleeper" ] && kill "$sleeper" 2>/dev/null
        stop_runtime
        rm -f "$DISPLAY_FILE"
        exit "${1:-0}"
    }
    trap 'finish 0' TERM INT
    echo $$ >"$PID_FILE"
    start_runtime || finish 1
    echo "$DISPLAY" >"$DISPLAY_FILE.new" && mv "$DISPLAY_FILE.new" "$DISPLAY_FILE"
    while :; do
        sleep 3600 &
        sleeper=$!
        wait "$sleeper"
    done
}

display_ready() { [ -s "$DISPLAY_FILE" ] || keeper_gone; }

case "$command" in
    start)
        mkdir -p "$TEST_DESKTOP_DIR" || exit 1
        # One left from a run that was killed before its clean-up.
        stop_keeper || exit 1
        # A session of its own and no terminal or pipe of ctest's: ctest
        # ends the set-up step once this script has exited.
        setsid bash "${BASH_SOURCE[0]}" serve "$BUILD_DIR" </dev/null >"$LOG_FILE" 2>&1 &
        if ! wait_for 10 test -s "$PID_FILE" || ! wait_for $LIMIT_SECONDS display_ready || [ ! -s "$DISPLAY_FILE" ]; then
            echo "the test desktop did not start:" >&2
            cat "$LOG_FILE" >&2
            stop_keeper
            exit 1
        fi
        echo "test desktop on $(cat "$DISPLAY_FILE") (pid $(cat "$PID_FILE")), Wine prefix $BUILD_DIR/wineprefix"
        ;;
    stop)
        stop_keeper || exit 1
        echo "test desktop stopped"
        ;;
    serve)
        serve
        ;;
esac
