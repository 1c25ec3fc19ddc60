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
# A fixed seed, so that every machine makes the same inputs in the same order (a slower one
# gets fewer of them); a generous limit for one input, which a loaded machine under the
# sanitizers may need.
exec "$target" -seed=1 -max_total_time="$seconds" -rss_limit_mb=256 -timeout=30 -print_final_stats=1 \
  -artifact_prefix="$work/findings/" "$@" "$work/corpus" "$seeds"
