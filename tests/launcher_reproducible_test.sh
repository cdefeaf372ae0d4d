#!/usr/bin/env bash
# Two clean builds of the launcher from one tree, in folders of different
# names and at different times, give the same bytes: neither the clock nor
# the build folder gets into the stub that every setup carries.
# Arguments: the source tree, the native build folder (for stamp-stub), and
# the processor (i686 by default).
set -u
source=$1 native=$2 processor=${3:-i686}
if ! command -v "$processor-w64-mingw32-g++-posix" >/dev/null; then
  echo "skipped: no MinGW-w64 compiler for $processor"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stub=launcher-$processor.exe
for folder in first "the second one"; do
  cmake -S "$source" -B "$work/$folder" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$source/cmake/mingw-$processor.cmake" \
    -DSFX_NATIVE_DIR="$native" >"$work/$folder.log" 2>&1 &&
    cmake --build "$work/$folder" --target launcher -j1 >>"$work/$folder.log" 2>&1 ||
    { cat "$work/$folder.log"; echo "FAILED: the launcher did not build in $work/$folder"; exit 1; }
done
# Each build, its configuration included, takes seconds: a clock that got
# into the image (its header's stamp counts seconds) would show.
if cmp -l "$work/first/$stub" "$work/the second one/$stub" >"$work/differences"; then
  echo "ok: $stub built twice is the same, byte for byte"
  exit 0
fi
echo "FAILED: $stub differs between two builds, at $(wc -l <"$work/differences") bytes (offset, octal values):"
head -20 "$work/differences"
exit 1
