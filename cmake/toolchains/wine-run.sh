#!/bin/sh
# Runs a Windows program under Wine, headless and quiet: wine-run.sh PREFIX PROGRAM ARGS...
# The prefix is made on first use, under a lock, so that tests started together share one.
set -e
prefix=$1  # absolute, as Wine needs it
shift
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$(dirname "$prefix")"
  flock -o "$prefix.lock" sh -c '[ -f "$WINEPREFIX/system.reg" ] || wineboot --init </dev/null >/dev/null 2>&1'
fi
# A server of its own for the prefix, kept for a minute after the last program. The first
# program of a new server starts the system's services, which keep its standard streams
# open until the server ends: whoever reads this program's output (CTest, CMake) would
# wait that long. So a new server is started apart, and warmed up by a program of its
# own with none of our streams, under the lock, so that programs started together wait
# for it; the lock is not passed on to the server, which outlives this. (Starting a
# server fails when one runs already.)
flock -o "$prefix.lock" sh -c 'if wineserver -p60 </dev/null >/dev/null 2>&1; then
  wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
fi'
# Now and then, with the machine loaded, Wine fails to start a program at all: it ends at
# once with status 1 and prints nothing. A program of ours that ran prints something when
# it fails (GoogleTest always does), so a failure with no output is a start that did not
# happen, and is tried again. The output is kept apart until the program ends.
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for attempt in 1 2 3; do
  status=0
  wine "$@" >"$out" 2>"$err" || status=$?
  [ "$status" -ne 0 ] && [ ! -s "$out" ] && [ ! -s "$err" ] && [ "$attempt" -lt 3 ] || break
done
cat "$out"
cat "$err" >&2
exit "$status"
