#!/bin/sh
# Runs one fuzz target from its seeds in a fresh corpus folder, for SECONDS seconds.
# usage: smoke.sh TARGET SEEDS WORK SECONDS [libFuzzer options...]
set -eu
target=$1 seeds=$2 work=$3 seconds=$4
shift 4
# ASan keeps freed memory in quarantine; at its default of 256 MiB the quarantine alone
# would reach the RSS limit, which is meant for the code under test.
export ASAN_OPTIONS="quarantine_size_mb=64:${ASAN_OPTIONS:-}"
rm -rf "$work"
mkdir -p "$work/corpus" "$work/findings"
exec "$target" -max_total_time="$seconds" -rss_limit_mb=256 -timeout=5 -print_final_stats=1 \
  -artifact_prefix="$work/findings/" "$@" "$work/corpus" "$seeds"
