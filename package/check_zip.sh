#!/bin/sh
# Unpacks the Windows .zip into a clean folder, checks that its programs need no DLL beside
# them, and runs the demo with them under Wine: its tree must equal the Linux demo's, byte
# for byte. usage: check_zip.sh PACKAGE_FOLDER LINUX_DEMO_TREE MAKE_SAMPLES_EXE WINE_PREFIX
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
zip=$(ls "$1"/quorvane-tools-*-win64.zip | head -n 1)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
unzip -q "$zip" -d "$scratch"
folder=$(ls -d "$scratch"/quorvane-tools-*-win64)
tools="korbex bindump ctddump vimlorn korpack bininsert ctdinsert vimpack"
test -f "$folder/README.txt" || { echo "check_zip: README.txt is missing" >&2; exit 1; }
for tool in $tools; do
  for file in "$tool.exe" "$tool.txt"; do
    test -f "$folder/$file" || { echo "check_zip: $file is missing" >&2; exit 1; }
  done
  # Only the system's own libraries: no C++ runtime or threads DLL shipped beside it.
  other=$(x86_64-w64-mingw32-objdump -p "$folder/$tool.exe" | sed -n 's/^[[:space:]]*DLL Name: //p' |
          grep -viE '^(kernel32|msvcrt|ntdll|shell32|advapi32|user32)\.dll$' || true)
  [ -z "$other" ] || { echo "check_zip: $tool.exe needs $other" >&2; exit 1; }
done
# Absolute: the tools run in the demo's folder.
prefix=$(mkdir -p "$4" && cd "$4" && pwd)
make_samples=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
emulator="$here/cmake/toolchains/wine-run.sh|$prefix"
# The demo's runs, in the order of samples/CMakeLists.txt.
w=$folder
runs="korbex=$w/korbex.exe=sample.dat;korpack=$w/korpack.exe=sample.dat;bindump=$w/bindump.exe=script.bin"
runs="$runs;bininsert=$w/bininsert.exe=script.bin;bindump=$w/bindump.exe=packed.bin;ctddump=$w/ctddump.exe=event.ctd"
runs="$runs;ctdinsert=$w/ctdinsert.exe=event.ctd;vimlorn=$w/vimlorn.exe=disc.iso;vimpack=$w/vimpack.exe=disc.iso"
cmake -DSAMPLES="$scratch/demo" -DMAKE_SAMPLES="$make_samples" -DEMULATOR="$emulator" "-DTOOLS=$runs" \
  -P "$here/samples/run_demo.cmake" >"$scratch/demo.log"
diff -r "$2" "$scratch/demo" || { echo "check_zip: the demo under Wine differs from Linux" >&2; exit 1; }
echo "check_zip: $zip runs from a clean folder; its demo equals the Linux one"
