#!/usr/bin/env bash
# The whole Windows test suite on a checked build: every target compiled
# with UndefinedBehaviorSanitizer in its trapping form (an illegal
# instruction where undefined behaviour happens; mingw has no sanitizer
# runtime to report it) and libstdc++'s assertions (bounds of operator[],
# front() of an empty container...). In its own folder, build-checked/,
# with its own Wine prefix and test desktop, and its dist/ inside it, so
# that what ships is never a checked build. CI runs it.
# Run as root on Debian 12:  bash scripts/test_checked.sh [CTEST OPTION...]
set -u
export BUILD_DIR=${CHECKED_BUILD_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build-checked}
source "$(dirname "$0")/lib/common.sh"

CHECKED_FLAGS="-fsanitize=undefined -fsanitize-undefined-trap-on-error -D_GLIBCXX_ASSERTIONS"
ensure_packages eiskaltdcpp-daemon eiskaltdcpp-qt python3 locales || exit 1
configure_and_build -DLUMBREL_TESTS=ON -DDIST_DIR="$BUILD_DIR/dist" \
    -DCMAKE_C_FLAGS="$CHECKED_FLAGS" -DCMAKE_CXX_FLAGS="$CHECKED_FLAGS" || { echo "checked build failed" >&2; exit 1; }

say "running tests on the checked build"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(test_jobs)" --timeout "$(test_timeout)" "$@"
