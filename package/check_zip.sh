#!/bin/sh
# Unpacks the Windows .zip into a clean folder and checks what it holds: the README for
# Windows users, the manual pages as text, the samples, and programs that need no DLL beside
# them and carry their manifest and version information. Then runs the demo with them
# under Wine: its tree must equal the Linux demo's, byte for byte.
# usage: check_zip.sh PACKAGE_FOLDER LINUX_DEMO_TREE MAKE_SAMPLES_EXE WINE_PREFIX
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
zip=$(ls "$1"/quorvane-tools-*-win64.zip | head -n 1)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
unzip -q "$zip" -d "$scratch"
folder=$(ls -d "$scratch"/quorvane-tools-*-win64)
tools="korbex bindump ctddump vimlorn korpack bininsert ctdinsert vimpack"
version=${folder##*/quorvane-tools-}
version=${version%-win64}
fail() { echo "check_zip: $*" >&2; exit 1; }
# The Windows README, not the developer's, with CR LF line ends.
sed 's/$/\r/' "$here/package/windows-readme.txt" | cmp -s - "$folder/README.txt" ||
  fail "README.txt is not package/windows-readme.txt with CR LF line ends"
sed 's/$/\r/' "$here/LICENSE" | cmp -s - "$folder/LICENSE.txt" || fail "LICENSE.txt is not LICENSE with CR LF line ends"
holder=$(sed -n 's/^\(Copyright .*\)$/\1/p' "$here/LICENSE")
# The value after a key among the version resource's UTF-16 strings.
version_value() { strings -el -n 3 "$scratch/rsrc" | awk -v key="$1" 'last == key { print; exit } { last = $0 }'; }
for tool in $tools; do
  test -f "$folder/$tool.exe" || fail "$tool.exe is missing"
  page=$(echo "$tool" | tr '[:lower:]' '[:upper:]')
  head -n 1 "$folder/manual/$tool.txt" 2>/dev/null | grep -q "^$page(1) .*$(printf '\r')\$" ||
    fail "manual/$tool.txt is not its manual page as text with CR LF line ends"
  # Written for Windows: its examples are cmd's, not a POSIX shell's.
  grep -q '^ *> ' "$folder/manual/$tool.txt" && ! grep -qE '^ *\$ |\$EDITOR' "$folder/manual/$tool.txt" ||
    fail "manual/$tool.txt shows a POSIX shell's examples, not cmd's"
  # Only the system's own libraries: no C++ runtime or threads DLL shipped beside it.
  other=$(x86_64-w64-mingw32-objdump -p "$folder/$tool.exe" | sed -n 's/^[[:space:]]*DLL Name: //p' |
          grep -viE '^(kernel32|msvcrt|ntdll|shell32|advapi32|user32)\.dll$' || true)
  [ -z "$other" ] || fail "$tool.exe needs $other"
  # The manifest (long paths; Windows 10 and 11 among the systems) and the version.
  x86_64-w64-mingw32-objcopy -O binary -j .rsrc "$folder/$tool.exe" "$scratch/rsrc" 2>/dev/null ||
    fail "$tool.exe has no resources"
  grep -q '<longPathAware [^>]*>true</longPathAware>' "$scratch/rsrc" &&
    grep -q '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>' "$scratch/rsrc" ||
    fail "$tool.exe has no manifest that makes it long-path aware on Windows 10 and 11"
  [ "$(version_value OriginalFilename)" = "$tool.exe" ] && [ "$(version_value FileVersion)" = "$version" ] &&
    [ "$(version_value ProductVersion)" = "$version" ] && [ -n "$(version_value FileDescription)" ] &&
    [ "$(version_value LegalCopyright)" = "$holder" ] ||
    fail "$tool.exe has no version information for $tool.exe $version (with \"$holder\")"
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
diff -r "$2" "$scratch/demo" || fail "the demo under Wine differs from Linux"
# The samples are the inputs the demo starts from, all of them.
mkdir "$scratch/made"
"$here/cmake/toolchains/wine-run.sh" "$prefix" "$make_samples" "$scratch/made"
diff -r "$scratch/made" "$folder/samples" || fail "samples/ differs from what make_samples makes"
echo "check_zip: $zip holds the README for Windows, the licence, the manual pages, the samples, and"
echo "check_zip: programs with their manifest and version that run from a clean folder; its demo equals the Linux one"
