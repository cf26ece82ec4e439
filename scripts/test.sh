#!/usr/bin/env bash
# Installs what is missing, runs the native lane (scripts/native.sh: the
# plain code under the sanitizers, its tests and the fuzzing corpora) as
# 64-bit and as 32-bit code (as the programs ship: pointers and size_t of
# 32 bits; about a minute more), then builds everything and runs every
# test under Wine with an X display of its own. All always run; exits
# non-zero on any failure.
# Run as root on Debian 12:  bash scripts/test.sh [CTEST OPTION...]
# The display, window manager and Wine prefix come from the build folder's
# ctest set-up (cmake/test_desktop.cmake), so plain ctest there does the same.
set -u
source "$(dirname "$0")/lib/common.sh"

bash "$(dirname "$0")/native.sh" "$@"
native=$?
bash "$(dirname "$0")/native.sh" --32 "$@"
native32=$?

# The end-to-end tests drive real DC clients from python3; one makes a
# CP1252 locale for the client from the locales package's sources.
ensure_packages eiskaltdcpp-daemon eiskaltdcpp-qt python3 locales || exit 1
configure_and_build -DLUMBREL_TESTS=ON || { echo "build failed" >&2; exit 1; }

say "running tests"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(test_jobs)" --timeout "$(test_timeout)" "$@"
windows=$?
[ "$native" -eq 0 ] || echo "the native lane failed (above)" >&2
[ "$native32" -eq 0 ] || echo "the 32-bit native lane failed (above)" >&2
[ "$windows" -eq 0 ] && [ "$native" -eq 0 ] && [ "$native32" -eq 0 ]
