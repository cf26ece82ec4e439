#!/usr/bin/env bash
# The native lane: the product's plain code built with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer, its table tests and one
# replay of every fuzzing corpus (build-native/). The test command runs it
# before the Windows tests. --32 builds and runs the lane as 32-bit code,
# as the programs ship, in build-native32/. Run as root on Debian 12:
#   bash scripts/native.sh [--32] [CTEST OPTION...]
set -u
if [ "${1:-}" = --32 ]; then
    export NATIVE_32BIT=1
    shift
fi
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/native.sh"

native_configure_and_build || { echo "native build failed" >&2; exit 1; }
say "running the native tests ($([ "${NATIVE_32BIT:-0}" = 1 ] && echo 32 || echo 64)-bit)"
ctest --test-dir "$NATIVE_BUILD_DIR" --output-on-failure -j "$(test_jobs)" --timeout "$(test_timeout)" "$@"
