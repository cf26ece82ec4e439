#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test under Wine
# with an X display of its own. Exits non-zero on any failure.
# Run as root on Debian 12:  bash scripts/test.sh
set -u
source "$(dirname "$0")/lib/common.sh"

ensure_packages || exit 1
configure_and_build || { echo "build failed" >&2; exit 1; }

trap stop_runtime EXIT
start_runtime || exit 1

say "running tests"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" --timeout 600 "$@"
status=$?
exit $status
