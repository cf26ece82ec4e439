# Shared set-up for the project's commands: packages, configure, build, and
# the Wine and X display that the Windows programs run in.
# Source it; it defines functions and changes nothing by itself.

PROJECT_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_DIR=${BUILD_DIR:-$PROJECT_ROOT/build}

say() { printf '==> %s\n' "$*"; }

# Debian packages the build and the tests need; installs only what is missing.
ensure_packages() {
    local wanted=(g++-mingw-w64-i686 wine wine32:i386 xvfb cmake googletest xdotool x11-apps imagemagick "$@")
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

configure_and_build() {
    say "configuring in $BUILD_DIR"
    cmake -S "$PROJECT_ROOT" -B "$BUILD_DIR" \
        -DCMAKE_TOOLCHAIN_FILE="$PROJECT_ROOT/cmake/toolchain-mingw-i686.cmake" \
        -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null || return 1
    say "building"
    cmake --build "$BUILD_DIR" -j "$(nproc)" -- --no-print-directory 2>&1 | grep -v -E '^\[ *[0-9]+%\]' || true
    [ "${PIPESTATUS[0]}" -eq 0 ]
}

# Started here, stopped by stop_runtime (also on exit through the trap).
XVFB_PID=""
WINESERVER_PID=""
KEEPALIVE_PID=""

# The project's private Wine prefix, made on first use.
use_wine_prefix() {
    export WINEPREFIX=${WINEPREFIX:-$BUILD_DIR/wineprefix}
    export WINEDEBUG=${WINEDEBUG:--all}
    export WINEDLLOVERRIDES="mscoree,mshtml="
    export WINEARCH=win32
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        say "creating Wine prefix $WINEPREFIX"
        wineboot -i >/dev/null 2>&1
        wineserver -w
    fi
}

# An X display of our own and a private Wine prefix with a running wineserver.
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

    use_wine_prefix
    wineserver -p &
    WINESERVER_PID=$!
    # A crashing test must fail, not wait in a debugger window.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    # Wine's desktop process ends a few seconds after the last program that
    # used it, and the next window starts it again inside whatever test comes
    # first, which then waits for it. One long-lived program keeps it up.
    wine ping -n 1000000 127.0.0.1 >/dev/null 2>&1 &
    KEEPALIVE_PID=$!
}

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
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
        XVFB_PID=""
    fi
}
