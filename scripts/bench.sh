#!/usr/bin/env bash
# Builds everything and runs the benchmark program under Wine with an X
# display of its own; prints one table of our figures against their floors.
# Run as root on Debian 12:  bash scripts/bench.sh [--quick | --broadcast]
# --quick: small sizes and few repetitions (CI runs it to keep it working).
# --broadcast: the preview hub's broadcast rows alone.
set -u
source "$(dirname "$0")/lib/common.sh"

case "${1:-}" in
    "" | --quick | --broadcast) ;;
    *) echo "usage: bash scripts/bench.sh [--quick | --broadcast]" >&2; exit 2 ;;
esac

ensure_packages || exit 1
# The benchmark program is built with the tests, whose helpers it shares.
configure_and_build -DLUMBREL_TESTS=ON -DLUMBREL_BENCHMARKS=ON || { echo "build failed" >&2; exit 1; }

trap stop_runtime EXIT
start_runtime || exit 1

say "running the benchmark${1:+ ($1)}"
wine "$BUILD_DIR/bench/lumbrel_bench.exe" "$@"
