#!/usr/bin/env bash
# A test desktop started and stopped for a build folder of its own, with a
# Wine prefix made from nothing (the first run on a fresh machine), writes
# nothing into the user's home (Wine's menu builder, openbox's log) and
# leaves no process behind.
# usage: check_test_desktop_footprint.sh TEST_DESKTOP_SCRIPT SCRATCH_FOLDER
set -u
script=$1
scratch=$2

rm -rf "$scratch"
mkdir -p "$scratch/build" "$scratch/home" || exit 1
build=$(cd "$scratch/build" && pwd)
home=$(cd "$scratch/home" && pwd)

# The user's home, as a fresh machine has it: empty, and the XDG folders
# taken from it.
run_desktop() {
    env -u XDG_CACHE_HOME -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u WINEPREFIX -u DISPLAY HOME="$home" \
        bash "$script" "$1" "$build"
}

# Processes of this scratch build (its prefix, its desktop's keeper and
# display), by what they were started with.
scratch_processes() {
    local pid
    for pid in $(ls /proc | grep -E '^[0-9]+$'); do
        [ "$pid" = $$ ] && continue
        if { tr '\0' '\n' <"/proc/$pid/environ" | grep -q -F "$build"; } 2>/dev/null ||
            { tr '\0' ' ' <"/proc/$pid/cmdline" | grep -q -F "$build"; } 2>/dev/null; then
            printf '%s %s\n' "$pid" "$({ tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null)"
        fi
    done
}

# The desktop keeper's process tree ("pid command" lines): the X display
# and the window manager carry nothing of the build folder.
process_tree() {
    local pid=$1 child
    printf '%s %s\n' "$pid" "$({ tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null)"
    for child in $(ps -o pid= --ppid "$pid"); do
        process_tree "$child"
    done
}

# Those of the given lines whose process still runs the same command.
still_running() {
    local pid command
    while read -r pid command; do
        [ "$({ tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null | sed 's/ *$//')" = "$command" ] &&
            printf '%s %s\n' "$pid" "$command"
    done
}

status=0
run_desktop start || { echo "FAIL: the test desktop did not start"; status=1; }
[ -f "$build/wineprefix/system.reg" ] || { echo "FAIL: no Wine prefix was made in $build/wineprefix"; status=1; }
started=$(process_tree "$(cat "$build/test-desktop/pid" 2>/dev/null || echo 0)" | sed 's/ *$//')
printf '%s\n' "$started" | grep -q Xvfb || { echo "FAIL: no X display among the desktop's processes"; status=1; }
run_desktop stop || { echo "FAIL: the test desktop did not stop"; status=1; }

# Wine's own processes end a moment after their wineserver.
left_behind() {
    scratch_processes
    printf '%s\n' "$started" | still_running
}
deadline=$((SECONDS + 30))
while [ -n "$(left_behind)" ] && [ $SECONDS -lt $deadline ]; do
    sleep 0.2
done
left=$(left_behind)
if [ -n "$left" ]; then
    echo "FAIL: processes left behind:"
    printf '%s\n' "$left"
    status=1
fi

written=$(cd "$home" && find . -mindepth 1 | sort)
if [ -n "$written" ]; then
    echo "FAIL: written into the user's home:"
    printf '%s\n' "$written"
    status=1
fi

[ $status -eq 0 ] && echo "OK: nothing in the home folder, no process left" && rm -rf "$scratch"
exit $status
