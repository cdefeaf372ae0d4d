#!/usr/bin/env bash
# Compares the decoder of two revisions like for like: both decode the same
# stream in their own process, one lzh::Decompress at a time with the output
# thrown away, in alternating rounds (the speed of a shared virtual machine
# drifts by a fifth over minutes, so figures are only compared within a
# round's reach). Each round takes the fastest of three runs of each side,
# timed in the thread's processor time; the result is the ratio of the
# fastest times and the median of the rounds' ratios.
#
# Usage: bench/decoder_ab.sh [options] BASE [CANDIDATE]
#   BASE, CANDIDATE  git revisions; CANDIDATE defaults to the working tree
#   --stub-flags     build both with -O2 and the options of cmake/windows.cmake
#                    that change code instead of -O3 (the stub builds its model
#                    so, the rest of its decoder at -Oz)
#   --base-flags F   build BASE with the compiler options F instead; the
#                    stub built its decoder with -Os and the same options
#                    until it was built for speed, so BASE shipped that way
#   --block N        read and write blocks of N bytes (default 32768)
#   --rounds N       alternating rounds (default 10)
#   --file F         a file of the corpus (repeatable); default the two
#                    Windows DLLs of the benchmark
# Needs build/bin/sfxpack (./build.sh) to compress the corpus.
set -euo pipefail
cd "$(dirname "$0")/.."

flags=(-O3)
base_flags=()
block=32768
rounds=10
files=()
revisions=()
while [ $# -gt 0 ]; do
  case "$1" in
    --stub-flags) flags=(-O2 -fno-ipa-cp-clone -fno-ipa-sra -fno-tree-loop-distribute-patterns) ;;
    --base-flags) read -ra base_flags <<<"$2"; shift ;;
    --block) block=$2; shift ;;
    --rounds) rounds=$2; shift ;;
    --file) files+=("$2"); shift ;;
    -*) echo "decoder_ab.sh: unknown option $1" >&2; exit 2 ;;
    *) revisions+=("$1") ;;
  esac
  shift
done
if [ ${#revisions[@]} -lt 1 ] || [ ${#revisions[@]} -gt 2 ]; then
  sed -n '/^# Usage/,/^# Needs/p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
[ ${#files[@]} -gt 0 ] ||
  files=(/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/shell32.dll /usr/lib/x86_64-linux-gnu/wine/x86_64-windows/user32.dll)
[ -x build/bin/sfxpack ] || { echo "decoder_ab.sh: build/bin/sfxpack is missing: run ./build.sh" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Checks out a revision's decoder (or copies the working tree's) and builds
# the driver against it.
build_side() {
  local side=$1 revision=$2
  shift 2
  local options=("$@")
  mkdir -p "$work/$side"
  if [ "$revision" = "working tree" ]; then
    cp -r lzh base "$work/$side/"
  else
    git archive "$revision" lzh base | tar -x -C "$work/$side"
  fi
  g++ "${options[@]}" -std=c++17 -I"$work/$side" -o "$work/$side/driver" bench/decoder_ab_driver.cpp \
    "$work/$side"/lzh/{decoder,huffman_model,distance_code,block_io}.cpp \
    "$work/$side"/base/{memory,failure_native,messages,messages_native,text}.cpp
}
[ ${#base_flags[@]} -gt 0 ] || base_flags=("${flags[@]}")
build_side base "${revisions[0]}" "${base_flags[@]}"
build_side candidate "${revisions[1]:-working tree}" "${flags[@]}"

cat "${files[@]}" | build/bin/sfxpack compress > "$work/stream"
echo "stream: $(stat -c %s "$work/stream") bytes from ${#files[@]} file(s); blocks of $block bytes; ${flags[*]}"
[ "${base_flags[*]}" = "${flags[*]}" ] || echo "base built with ${base_flags[*]}"

for ((round = 1; round <= rounds; ++round)); do
  base=$("$work/base/driver" "$work/stream" 3 "$block")
  candidate=$("$work/candidate/driver" "$work/stream" 3 "$block")
  if [ "${base#* }" != "${candidate#* }" ]; then
    echo "decoder_ab.sh: the two decoders' output differs (size and checksum: ${base#* } against ${candidate#* })" >&2
    exit 1
  fi
  echo "${base%% *} ${candidate%% *}" >> "$work/rounds"
done
# Sorted by the round's ratio, so the median is the middle line.
awk '{ print $1 / $2, $1, $2 }' "$work/rounds" | sort -n |
  awk -v base="${revisions[0]}" -v candidate="${revisions[1]:-working tree}" '
  { r[NR] = $1; if (NR == 1 || $2 < fa) fa = $2; if (NR == 1 || $3 < fb) fb = $3 }
  END {
    median = NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
    printf "%s: %.4f s, %s: %.4f s (fastest of %d rounds)\n", base, fa, candidate, fb, NR
    printf "%s decodes %.3f times as fast as %s (median of the rounds %.3f)\n", candidate, fa / fb, base, median
  }'
