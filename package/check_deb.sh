#!/bin/sh
# Unpacks the built .deb into a scratch root and runs each installed tool's banner and
# manual page from there. usage: check_deb.sh PACKAGE_FOLDER
set -eu
deb=$(ls "$1"/quorvane-tools_*.deb | head -n 1)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb --info "$deb" >/dev/null
dpkg -x "$deb" "$root"
for tool in korbex bindump ctddump vimlorn korpack bininsert ctdinsert vimpack; do
  banner=$("$root/usr/bin/$tool" | head -n 1)
  case $banner in
    Quorvane*) echo "$tool: $banner" ;;
    *) echo "check_deb: $tool printed no banner" >&2; exit 1 ;;
  esac
  man -l "$root/usr/share/man/man1/$tool.1" 2>/dev/null | grep -q "^NAME" ||
    { echo "check_deb: man page of $tool does not render" >&2; exit 1; }
done
test -f "$root/usr/lib/cmake/quorvane-tools/quorvane-tools-config.cmake"
cmp -s "$(dirname "$0")/../LICENSE" "$root/usr/share/doc/quorvane-tools/copyright" ||
  { echo "check_deb: the package's copyright file is not the licence" >&2; exit 1; }
echo "check_deb: $deb installs and runs"
