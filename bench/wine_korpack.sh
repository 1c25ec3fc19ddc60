#!/bin/sh
# korpack and korbex of an archive of 4,000 files under Wine: wine_korpack.sh WINDOWS_BUILD
# [RUNS] (WINDOWS_BUILD: a build of the windows preset, whose Wine prefix it uses). Makes the
# archive (4 tables of 1,000 files of one sector, from the fixture builders) in a fresh
# folder, extracts it with korbex, then times RUNS rounds of: korpack over the unchanged
# folder, korbex over it (every file there already, compared and left), and korbex into a
# removed folder. Standard output goes to a file: Wine takes the null device for a
# character device, where the C runtime writes unbuffered, and asks the console mode for
# each byte.
set -e
build=$(cd "$1" && pwd)
runs=${2:-5}
source=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/make.cpp" <<'END'
#include <fstream>
#include "fixtures.hpp"
int main(int, char** argv) {
    std::vector<fixtures::DatTable> tables;
    std::uint32_t next = 1;
    for (std::uint32_t t = 0; t < 4; ++t) {
        fixtures::DatTable table{100 + t, next, {}};
        std::uint32_t start = (1000 * 48 + 48) / 2048 + 1;
        for (int f = 0; f < 1000; ++f, ++start) {
            const std::string name = "file" + std::to_string(f) + ".bin";
            table.files.push_back({name, start, 1, fixtures::pattern(name + std::to_string(t), 2048)});
        }
        next += start;
        tables.push_back(table);
    }
    std::ofstream(argv[1], std::ios::binary) << fixtures::make_dat(tables);
}
END
c++ -std=c++17 -O1 -I"$source/fixtures" "$work/make.cpp" "$source/fixtures/fixtures.cpp" -o "$work/make"
"$work/make" "$work/big.dat"
export WINEPREFIX="$build/wine-prefix" WINEDEBUG=-all
cd "$work"
wine "$build/archive/korbex.exe" big.dat >listed.txt
for run in $(seq "$runs"); do
  rm -f big.new.dat
  /usr/bin/time -f "korpack %e s" wine "$build/archive/korpack.exe" big.dat >listed.txt
  /usr/bin/time -f "korbex over the folder %e s" wine "$build/archive/korbex.exe" big.dat >listed.txt
  rm -rf big
  /usr/bin/time -f "korbex into no folder %e s" wine "$build/archive/korbex.exe" big.dat >listed.txt
done
