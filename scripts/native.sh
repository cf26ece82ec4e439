#!/usr/bin/env bash
# The native lane: the product's plain code built with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer, its table tests and one
# replay of every fuzzing corpus (build-native/). The test command runs it
# before the Windows tests. Run as root on Debian 12:
#   bash scripts/native.sh [CTEST OPTION...]
set -u
source "$(dirname "$0")/lib/common.sh"
source "$(dirname "$0")/lib/native.sh"

native_configure_and_build || { echo "native build failed" >&2; exit 1; }
say "running the native tests"
ctest --test-dir "$NATIVE_BUILD_DIR" --output-on-failure -j 8 "$@"
