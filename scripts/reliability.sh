#!/usr/bin/env bash
# The long reliability run: ten rounds of hostile trigger folders, thousands
# of random sets of host refusals, eight threads calling the handler 400000
# times each, ten thousand load cycles (their memory and handle figures are
# printed), sixty editor round trips, and the preview hub under load:
# ten waves of 300 clients, 250 clients that do not read while one floods
# 1 GiB of main chat, and bursts of 12,000 menu entries and a 100 MB reply
# to a client that reads; and the attacks on the hub, each printing its
# figure: 100 clients pipelining 2,000 !help without reading, five holding
# a 100 MB reply from one that reads, a reply over the bound, 300 clients
# with 60 KB $MyINFOs and ten asking for the nick list, 235 unfinished
# 8 MiB messages, one 64 MiB message in pieces, 40 trickling clients, and
# start and stop with 10,000 and 100,000 triggers (PreviewHubAttack.*).
# CI runs the same tests at a quick size. Run as
# root on Debian 12:
#   bash scripts/reliability.sh                     fresh random start values
#   RELIABILITY_RNG=<n> bash scripts/reliability.sh replay a printed value
#   bash scripts/reliability.sh --gtest_filter='LongUse.*'   one group only
set -u
source "$(dirname "$0")/lib/common.sh"

ensure_packages || exit 1
configure_and_build || { echo "build failed" >&2; exit 1; }

trap stop_runtime EXIT
start_runtime || exit 1

export RELIABILITY_SIZE=long
status=0
for program in reliability/reliability_tests reliability/editor_reliability_tests previewhub_load/previewhub_load_tests; do
    say "long reliability run: $program"
    (cd "$BUILD_DIR/tests/$(dirname "$program")" && timeout 7200 wine "$(basename "$program").exe" "$@") || status=1
done
exit $status
