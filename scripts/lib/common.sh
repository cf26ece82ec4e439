# Shared set-up for the project's commands: packages, configure, build, and
# the Wine and X display that the Windows programs run in.
# Source it; it defines functions and changes nothing by itself.

PROJECT_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_DIR=${BUILD_DIR:-$PROJECT_ROOT/build}
# Where the tests' desktop of a build says which display it runs on
# (scripts/lib/test_desktop.sh).
TEST_DESKTOP_DIR=$BUILD_DIR/test-desktop

say() { printf '==> %s\n' "$*"; }

# How many jobs a build and a test run take, and the time-out of a test that
# sets none of its own in CMake: the values CMakePresets.json gives a build
# or test by hand (its hidden presets "jobs" and "tests"), read from there so
# that the two never disagree. (python3 is among the packages
# ensure_packages makes sure of.)
preset_value() {
    python3 - "$PROJECT_ROOT/CMakePresets.json" "$@" <<'EOF'
import json, sys
presets = json.load(open(sys.argv[1]))
kind, name, *path = sys.argv[2:]
value = next(p for p in presets[kind] if p["name"] == name)
for key in path:
    value = value[key]
print(value)
EOF
}
build_jobs() { preset_value buildPresets jobs jobs; }
test_jobs() { preset_value testPresets tests execution jobs; }
test_timeout() { preset_value testPresets tests execution timeout; }

# Debian packages the build and the tests need; installs only what is missing.
ensure_packages() {
    local wanted=(g++-mingw-w64-i686 wine wine32:i386 xvfb openbox x11-utils cmake googletest xdotool x11-apps imagemagick
        python3 "$@")
    local missing=()
    local pkg
    for pkg in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    say "installing: ${missing[*]}"
    if [ "$(id -u)" -ne 0 ]; then
        echo "missing packages (${missing[*]}); run this command as root to install them" >&2
        return 1
    fi
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        dpkg --add-architecture i386 || return 1
    fi
    apt-get update -qq || return 1
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null || return 1
}

# The build folder, with a compile database for editors and the checks.
# WARNINGS_AS_ERRORS=1 in the environment makes every warning an error (CI).
configure() {
    say "configuring in $BUILD_DIR"
    local strict=OFF
    [ "${WARNINGS_AS_ERRORS:-0}" = 1 ] && strict=ON
    cmake -S "$PROJECT_ROOT" -B "$BUILD_DIR" \
        -DCMAKE_TOOLCHAIN_FILE="$PROJECT_ROOT/cmake/toolchain-mingw-i686.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
        -DCMAKE_COMPILE_WARNING_AS_ERROR=$strict "$@" >/dev/null
}

configure_and_build() {
    configure "$@" || return 1
    say "building"
    cmake --build "$BUILD_DIR" -j "$(build_jobs)" -- --no-print-directory 2>&1 | grep -v -E '^\[ *[0-9]+%\]' || true
    [ "${PIPESTATUS[0]}" -eq 0 ]
}

# Started here, stopped by stop_runtime (also on exit through the trap).
XVFB_PID=""
OPENBOX_PID=""
WINESERVER_PID=""
KEEPALIVE_PID=""

# The project's private Wine prefix, made on first use, and the environment
# every Windows program of the project runs in, whatever the calling shell
# had set. Several build steps may get here at once: one makes the prefix.
use_wine_prefix() {
    export WINEPREFIX=$BUILD_DIR/wineprefix
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml="
    # Wine's menu builder writes launchers and file types for the prefix
    # into these (by default ~/.local/share and ~/.config/menus): kept in
    # the build folder, out of the user's home.
    export XDG_DATA_HOME=$BUILD_DIR/wine-xdg/data XDG_CONFIG_HOME=$BUILD_DIR/wine-xdg/config
    export WINEARCH=win32
    [ -f "$WINEPREFIX/system.reg" ] && return 0
    mkdir -p "$BUILD_DIR" || return 1
    (
        flock 9 || exit 1
        [ -f "$WINEPREFIX/system.reg" ] && exit 0
        say "creating Wine prefix $WINEPREFIX" >&2
        wineboot -i >/dev/null 2>&1
        # A crashing test must fail, not wait in a debugger window.
        wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
        wineserver -w
        [ -f "$WINEPREFIX/system.reg" ]
    ) 9>"$BUILD_DIR/wineprefix.lock"
}

# DISPLAY of the build's test desktop while it runs, none otherwise: a test
# window never lands on a display the calling shell happened to name.
use_test_desktop_display() {
    local display
    display=$(cat "$TEST_DESKTOP_DIR/display" 2>/dev/null)
    if [ -n "$display" ]; then
        export DISPLAY=$display
    else
        unset DISPLAY
    fi
}

# Polls until the command succeeds, for at most $1 seconds.
wait_for() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.05
    done
}

# True once a window manager has announced itself on $DISPLAY.
window_manager_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# An X display of our own with a window manager (without one, Wine waits
# about 2 s for every dialog and message box to be withdrawn), and the
# private Wine prefix with a running wineserver.
start_runtime() {
    local fifo
    fifo=$(mktemp -u)
    mkfifo "$fifo" || return 1
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    XVFB_PID=$!
    local display
    read -r -t 20 display <"$fifo"
    rm -f "$fifo"
    if [ -z "$display" ]; then
        echo "Xvfb did not start" >&2
        return 1
    fi
    export DISPLAY=":$display"

    # Debian's default configuration, not the calling user's, and its log
    # in the build folder, not in the user's ~/.cache.
    mkdir -p "$TEST_DESKTOP_DIR/cache" || return 1
    XDG_CACHE_HOME=$TEST_DESKTOP_DIR/cache openbox --sm-disable --config-file /etc/xdg/openbox/rc.xml >/dev/null 2>&1 &
    OPENBOX_PID=$!
    if ! wait_for 20 window_manager_running; then
        echo "openbox did not start on $DISPLAY" >&2
        return 1
    fi

    use_wine_prefix || return 1
    # A wineserver left from the build (its test listing runs Wine with no
    # display) would keep its desktop process, which has no display either,
    # and no test window would ever appear: wait until it is gone, and end
    # it if it stays.
    timeout 30 wineserver -w 2>/dev/null || wineserver -k 2>/dev/null
    wineserver -p &
    WINESERVER_PID=$!
    # Wine's desktop process ends a few seconds after the last program that
    # used it, and the next window starts it again inside whatever test comes
    # first, which then waits for it. One long-lived program keeps it up.
    wine ping -n 1000000 127.0.0.1 >/dev/null 2>&1 &
    KEEPALIVE_PID=$!
    # Wine's services and desktop process are started by the first program
    # that needs them and keep its standard output: started by a test, they
    # would hold ctest's pipe open and ctest would wait for that test until
    # its time-out. So they are started here, by a program that has none.
    wine cmd /c exit >/dev/null 2>&1 </dev/null
}

# Stops what start_runtime started, each by its process id, newest first.
stop_runtime() {
    if [ -n "$KEEPALIVE_PID" ]; then
        kill "$KEEPALIVE_PID" 2>/dev/null
        wait "$KEEPALIVE_PID" 2>/dev/null
        KEEPALIVE_PID=""
    fi
    if [ -n "${WINEPREFIX:-}" ] && [ -n "$WINESERVER_PID" ]; then
        wineserver -k 2>/dev/null
        wait "$WINESERVER_PID" 2>/dev/null
        WINESERVER_PID=""
    fi
    local pid
    for pid in "$OPENBOX_PID" "$XVFB_PID"; do
        [ -n "$pid" ] || continue
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    OPENBOX_PID=""
    XVFB_PID=""
}
