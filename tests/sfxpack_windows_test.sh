#!/usr/bin/env bash
# sfxpack.exe as a Windows user runs it, under Wine: drive letters, blanks,
# either separator, names in several scripts and a linked folder among the
# inputs. Its setup is byte for byte the one the Linux sfxpack builds from
# the same files, and its messages name the paths as they were typed.
set -u
linux=$(realpath "$1") exe=$(realpath "$2") stub=$(realpath "$3") prefix=$(realpath "$4")
source "$(dirname "$0")/checks.sh"
export WINEPREFIX=$prefix WINEDEBUG=-all
drive_c=$prefix/drive_c
places=("$drive_c/my app" "$drive_c/out dir" "$drive_c/shared lib" "$drive_c/sfx")
cleanup() { chmod -R u+w "${places[@]}" 2>/dev/null; rm -rf "${places[@]}" "${work:-}"; }
cleanup
work=$(mktemp -d)
trap cleanup EXIT

# Runs sfxpack.exe (or another copy of it, with exe=...) with its output in
# $work/stdout and $work/err. Through files: a Wine service that outlives
# the program would hold a pipe open.
sfxpack() {
  /usr/lib/wine/wine64 "${program:-$exe}" "$@" </dev/null >"$work/stdout" 2>"$work/err"
}
says() {  # expected exit code, expected line of the output, arguments...
  local code=$1 line=$2; shift 2
  sfxpack "$@"
  local got=$?
  [ "$got" -eq "$code" ] && cat "$work/stdout" "$work/err" | tr -d '\r' | grep -qxF -- "$line" ||
    { echo "  exit $got: $(cat "$work/stdout" "$work/err")"; return 1; }
}

app="$drive_c/my app"
mkdir -p "$app/日本語" "$app/Кириллица" "$drive_c/shared lib" "$drive_c/out dir" "$drive_c/sfx/bin" "$drive_c/sfx/share/sfx"
cp "$stub" "$drive_c/sfx/launcher.exe"
cp "$stub" "$app/setup.exe"
echo "ja" >"$app/日本語/説明.txt"
echo "ru" >"$app/Кириллица/файл.txt"
echo "blank" >"$app/with blank.txt"
echo "kept" >"$app/read only.txt" && chmod a-w "$app/read only.txt"
head -c 300000 /dev/urandom >"$drive_c/shared lib/library.dll"
# A folder linked in from elsewhere, as a junction would be: its files are
# packed as the folder's own.
ln -s "$drive_c/shared lib" "$app/linked"
export SOURCE_DATE_EPOCH=946684800

check "build from C:\\my app into C:\\out dir" \
  says 0 'sfxpack build: stub C:\sfx\launcher.exe' build -o 'C:\out dir\Setup.exe' --run setup.exe --args "/x <TD>" \
  --stub 'C:\sfx\launcher.exe' 'C:\my app'
"$linux" build --quiet -o "$work/linux.exe" --run setup.exe --args "/x <TD>" --stub "$stub" "$app"
check "the same bytes as the Linux build" cmp "$drive_c/out dir/Setup.exe" "$work/linux.exe"
check "the same from the folder's long form, \\\\?\\C:\\my app" bash -c "
  /usr/lib/wine/wine64 '$exe' build --quiet -o 'C:\\out dir\\long.exe' --run setup.exe --args '/x <TD>' \
  --stub 'C:\\sfx\\launcher.exe' '\\\\?\\C:\\my app' </dev/null >'$work/long.log' 2>&1 &&
  cmp '$drive_c/out dir/long.exe' '$work/linux.exe'"
check "list shows the names and the linked folder's file" bash -c "
  /usr/lib/wine/wine64 '$exe' list 'C:\\out dir\\Setup.exe' </dev/null >'$work/list' 2>&1 &&
  grep -q '  日本語\\\\説明.txt\$' '$work/list' && grep -q '  Кириллица\\\\файл.txt\$' '$work/list' &&
  grep -q '  linked\\\\library.dll\$' '$work/list' && grep -q 'R..A .*  read only.txt\$' '$work/list'"
check "test, the setup named with mixed separators" \
  says 0 'C:/out dir\Setup.exe: 7 entries, 0 failed' test 'C:/out dir\Setup.exe'
check "extract into a new folder below C:\\out dir" \
  says 0 'extracted  C:\out dir\unpacked\日本語\説明.txt' extract -C 'C:\out dir\unpacked' 'C:\out dir\Setup.exe'
check "every file extracted as it was" bash -c "cmp '$app/日本語/説明.txt' '$drive_c/out dir/unpacked/日本語/説明.txt' &&
  cmp '$app/Кириллица/файл.txt' '$drive_c/out dir/unpacked/Кириллица/файл.txt' &&
  cmp '$drive_c/shared lib/library.dll' '$drive_c/out dir/unpacked/linked/library.dll' &&
  cmp '$app/with blank.txt' '$drive_c/out dir/unpacked/with blank.txt' &&
  stat -c %A '$drive_c/out dir/unpacked/read only.txt' | grep -q '^-r-.r-.r-.$'"
check "extract keeps its dates" test "$(stat -c %Y "$drive_c/out dir/unpacked/setup.exe")" -eq 946684800

# The target is replaced whole, and nothing of the build stays beside it.
check "a second build replaces the setup" \
  says 0 'sfxpack build: stub C:\sfx\launcher.exe' build -o 'C:\out dir\Setup.exe' --run setup.exe --args /second \
  --stub 'C:\sfx\launcher.exe' 'C:\my app'
check "  and leaves no temporary" bash -c "! ls '$drive_c/out dir' | grep -q partial && ! cmp -s '$drive_c/out dir/Setup.exe' '$work/linux.exe'"

# Errors name the paths as the user typed them.
check "a missing output folder, as typed" says 1 \
  'sfxpack build: C:\no such\Setup.exe: the folder C:\no such does not exist' \
  build -o 'C:\no such\Setup.exe' --run setup.exe --stub 'C:\sfx\launcher.exe' 'C:\my app'
check "a missing input, as typed" says 1 'sfxpack build: C:\my app/missing.txt: No such file or directory' \
  build -o 'C:\out dir\x.exe' --run setup.exe --stub 'C:\sfx\launcher.exe' 'C:\my app/missing.txt'
check "a program not packed" says 1 \
  'sfxpack build: the program to run, nowhere.exe, is not among the packed files' \
  build -o 'C:\out dir\x.exe' --run nowhere.exe --stub 'C:\sfx\launcher.exe' 'C:\my app'
check "  and nothing written" bash -c "! ls '$drive_c/out dir' | grep -q '^x.exe'"

# Installed as on Linux: the stub from ..\share\sfx, else from beside sfxpack.exe.
cp "$exe" "$drive_c/sfx/bin/sfxpack.exe"
cp "$stub" "$drive_c/sfx/bin/launcher-i686.exe"
program="$drive_c/sfx/bin/sfxpack.exe"
check "the stub beside sfxpack.exe" says 0 \
  'sfxpack build: stub C:\sfx\bin\launcher-i686.exe (the default, beside sfxpack)' \
  build -o 'C:\out dir\default.exe' --run setup.exe 'C:\my app'
cp "$stub" "$drive_c/sfx/share/sfx/launcher-i686.exe"
check "the installed stub first" says 0 \
  'sfxpack build: stub C:\sfx\bin\..\share\sfx\launcher-i686.exe (the default, installed)' \
  build -o 'C:\out dir\default.exe' --run setup.exe 'C:\my app'
unset program

echo "$failures failed"
[ "$failures" -eq 0 ]
