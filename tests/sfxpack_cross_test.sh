#!/usr/bin/env bash
# sfxpack built for another processor, beside the native one: from the same
# files, dates and options, each builds the same bytes, and each reads the
# other's setups. Its processor's own ways (a char without a sign, another
# long double) must not show in a catalog, a date or a compressed stream.
# Usage: tests/sfxpack_cross_test.sh NATIVE_SFXPACK CROSS_SFXPACK STUB
set -u
native=$1 cross=$2 stub=$3
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
source "$(dirname "$0")/checks.sh"

# Names in several scripts, bytes of every value, text that compresses
# well, an empty file, a read-only one, and dates from 1980 on: odd
# seconds, before and after 2038, the last one a launcher sets, and now.
in=$work/in
mkdir -p "$in/日本語" "$in/Кириллица" "$in/sub dir"
{ printf 'MZ%058d\x40\0\0\0PE\0\0' 0; seq 1 20000; } >"$in/setup.exe"
cp "$in/setup.exe" "$in/Ünï.exe"
head -c 300000 /dev/urandom >"$in/sub dir/random.bin"
for i in $(seq 0 255); do printf "\\x$(printf %02x "$i")"; done >"$in/bytes.bin"
yes "Ünïcödé – ✓ every byte above 127" | head -n 3000 >"$in/日本語/説明.txt"
: >"$in/Кириллица/пусто.txt"
echo "kept" >"$in/read only.txt"
touch -d "1980-01-01 00:00:00 UTC" "$in/bytes.bin"
touch -d "1999-12-31 23:59:59 UTC" "$in/日本語/説明.txt"
touch -d "2041-06-15 12:34:57 UTC" "$in/sub dir/random.bin"
touch -d "2099-12-31 23:59:58 UTC" "$in/Кириллица/пусто.txt"
chmod a-w "$in/read only.txt"

options=(
  "--run setup.exe"
  "--args Ünïcödé/<TD>/日本 --run Ünï.exe"
  "--fast --run setup.exe --args /x"
  "--best --flat --exit-code --pass-arguments --run setup.exe"
  "--no-checksums --shared-temp --no-switches --run setup.exe"
  "--icon $(dirname "$0")/data/setup.ico --version-info FileVersion=4.2 --manifest highest-available --title Täst --run setup.exe"
)
# The same names too: the version information holds the output's.
mkdir -p "$work/native" "$work/cross"
for i in "${!options[@]}"; do
  # shellcheck disable=SC2086  # each line is a list of options
  "$native" build --quiet -o "$work/native/setup-$i.exe" --stub "$stub" ${options[$i]} "$in" &&
    "$cross" build --quiet -o "$work/cross/setup-$i.exe" --stub "$stub" ${options[$i]} "$in"
  check "the same bytes from both: ${options[$i]}" cmp "$work/native/setup-$i.exe" "$work/cross/setup-$i.exe"
done

check "the same listing from both" bash -c "'$native' list '$work/native/setup-0.exe' >'$work/native.list' &&
  '$cross' list '$work/native/setup-0.exe' >'$work/cross.list' && cmp '$work/native.list' '$work/cross.list'"
check "the native setup tests sound with the other" bash -c "'$cross' test '$work/native/setup-2.exe' >/dev/null"

# Extracted by the other processor's build: the same files, dates and
# read-only marks as the native build extracts.
"$native" extract "$work/native/setup-0.exe" -C "$work/by-native" >/dev/null
"$cross" extract "$work/native/setup-0.exe" -C "$work/by-cross" >/dev/null
tree_of() {  # folder: every file's name, size, date, write permission and bytes' hash
  (cd "$1" && find . -type f -printf '%p %s %T@ %M\n' | LC_ALL=C sort && find . -type f -exec md5sum {} + | LC_ALL=C sort)
}
check "the same files, dates and marks extracted by both" test "$(tree_of "$work/by-native")" = "$(tree_of "$work/by-cross")"
check "the extracted files are the inputs" diff -r "$in" "$work/by-cross"

check "a raw stream compressed by one decompresses with the other" bash -c "
  '$cross' compress --best '$in/日本語/説明.txt' '$work/stream' && '$native' compress --best '$in/日本語/説明.txt' '$work/stream.native' &&
  cmp '$work/stream' '$work/stream.native' && '$native' decompress '$work/stream' '$work/back' && cmp '$work/back' '$in/日本語/説明.txt'"

echo "$failures failed"
[ "$failures" -eq 0 ]
