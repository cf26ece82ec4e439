#!/usr/bin/env bash
# Builds Lumbrel.dll and Sornak.exe into dist/.
# Run as root on Debian 12:  bash scripts/run.sh
set -u
source "$(dirname "$0")/lib/common.sh"

ensure_packages || exit 1
configure_and_build -DLUMBREL_TESTS=OFF || { echo "build failed" >&2; exit 1; }
say "deliverables in $PROJECT_ROOT/dist:"
ls -l "$PROJECT_ROOT/dist"
