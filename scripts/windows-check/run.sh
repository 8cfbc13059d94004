#!/usr/bin/env bash
# Compiles every source the Windows program is built from for x86_64 Windows
# with MinGW-w64, against this system's Qt 6, SQLCipher, OpenSSL and JSON
# headers, with warnings as errors; the Windows implementations are compiled
# to objects and their system imports checked. It proves that the Windows code
# paths compile, not that they behave: nothing is linked or run.
# Usage: scripts/windows-check/run.sh BUILD_DIR [JOBS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build=${1:?build folder}
jobs=${2:-$(nproc)}
cxx=x86_64-w64-mingw32-g++-posix
moc=/usr/lib/qt6/libexec/moc

rm -rf "$build" && mkdir -p "$build/include/openssl" "$build/moc" "$build/objects"
build="$(cd "$build" && pwd)"

# The host's library headers serve for both systems; only the folders holding
# them are taken, never the host's C library headers beside them.
qt=$(ls -d /usr/include/*/qt6 | head -n 1)
ln -s /usr/include/sqlcipher "$build/include/sqlcipher"
ln -s /usr/include/nlohmann "$build/include/nlohmann"
ln -s /usr/include/postgresql "$build/include/postgresql"
ln -s /usr/include/openssl/*.h "$(dirname "$qt")"/openssl/*.h "$build/include/openssl/"

flags=(-std=c++20 -Wall -Wextra -Wpedantic -Werror -DQT_NO_CAST_FROM_ASCII -DSQLITE_HAS_CODEC -DUNICODE
       -D_UNICODE -I"$root/src" -I"$root/tests" -I"$build/moc" -isystem "$qt" -isystem "$build/include"
       -isystem "$build/include/postgresql")
for module in QtCore QtGui QtWidgets QtPrintSupport QtConcurrent QtPdf QtPdfWidgets QtTest; do
  flags+=(-isystem "$qt/$module")
done
printf '%q\n' "${flags[@]}" >"$build/flags"

cd "$root"
"$cxx" @"$build/flags" -x c++-header "$here/precompiled.h" -o "$build/precompiled.h.gch"
cp "$here/precompiled.h" "$build/precompiled.h"

# Every shared source and the platform tests as Windows builds them; the
# tests include their moc output, which the host's moc writes.
for test in $(find tests/platform -name '*.cpp' ! -name '*_posix_test.cpp'); do
  "$moc" "$test" -o "$build/moc/$(basename "${test%.cpp}").moc"
done
# Shared sources are checked in batches of eight from one folder, as the build
# compiles them (names private to a source are unique within its target), so
# the headers they share are parsed once per batch.
mkdir -p "$build/batches"
for folder in $(find src/* tests/platform -maxdepth 0 -type d); do
  find "$folder" -name '*.cpp' ! -name '*_posix.cpp' ! -name '*_posix_test.cpp' ! -name '*_windows.cpp' |
    sort | split -l 8 - "$build/batches/$(echo "$folder" | tr / _)."
done
for list in "$build/batches"/*; do
  sed "s|.*|#include \"$root/&\"|" "$list" >"$list.cpp"
done
ls "$build/batches"/*.cpp |
  xargs -P "$jobs" -I{} sh -c "$cxx @'$build/flags' -include '$build/precompiled.h' -fsyntax-only {} || exit 255"
find src -name '*_windows.cpp' |
  xargs -P "$jobs" -I{} sh -c "$cxx @'$build/flags' -c {} -o '$build/objects/'\$(basename {} .cpp).obj || exit 255"
echo "compiled $(find src tests/platform -name '*.cpp' ! -name '*_posix.cpp' ! -name '*_posix_test.cpp' | wc -l) sources for Windows"
"$here/check-imports.sh" "$build/objects"
