#!/bin/sh
# Runs a Windows program under Wine, headless and quiet: wine-run.sh PREFIX PROGRAM ARGS...
# The prefix is made on first use, under a lock, so that tests started together share one;
# its server stays up for half a minute after the last program, so that the next one
# starts in a few hundredths of a second rather than one and a half.
set -e
prefix=$1
shift
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$(dirname "$prefix")"
  flock "$prefix.lock" sh -c '[ -f "$WINEPREFIX/system.reg" ] || wineboot --init </dev/null >/dev/null 2>&1'
fi
# Started apart, with no stream of ours: whoever reads this program's output (CTest) would
# otherwise wait for the server to end. It fails when one runs already.
wineserver -p30 </dev/null >/dev/null 2>&1 || true
exec wine "$@"
