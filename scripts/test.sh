#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test under Wine
# with an X display of its own. Exits non-zero on any failure.
# Run as root on Debian 12:  bash scripts/test.sh
set -u
source "$(dirname "$0")/lib/common.sh"

# The end-to-end tests drive real DC clients from python3; one makes a
# CP1252 locale for the client from the locales package's sources.
ensure_packages eiskaltdcpp-daemon eiskaltdcpp-qt python3 locales || exit 1
configure_and_build -DLUMBREL_TESTS=ON || { echo "build failed" >&2; exit 1; }

trap stop_runtime EXIT
start_runtime || exit 1

say "running tests"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" --timeout 600 "$@"
status=$?
exit $status
