#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test under Wine
# with an X display of its own. Exits non-zero on any failure.
# Run as root on Debian 12:  bash scripts/test.sh [CTEST OPTION...]
# The display, window manager and Wine prefix come from the build folder's
# ctest set-up (cmake/test_desktop.cmake), so plain ctest there does the same.
set -u
source "$(dirname "$0")/lib/common.sh"

# The end-to-end tests drive real DC clients from python3; one makes a
# CP1252 locale for the client from the locales package's sources.
ensure_packages eiskaltdcpp-daemon eiskaltdcpp-qt python3 locales || exit 1
configure_and_build -DLUMBREL_TESTS=ON || { echo "build failed" >&2; exit 1; }

say "running tests"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" --timeout 600 "$@"
