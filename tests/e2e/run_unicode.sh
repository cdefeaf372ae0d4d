#!/usr/bin/env bash
# The launcher on the PCs of customers whose user names (and so whose
# downloads and temporary folders) hold letters of any script: the setup is
# placed in, and the temporary folder set to, folders named in Polish,
# Greek, Cyrillic and Japanese letters, under three system code pages. Wine
# takes its code page from the locale it starts in.
# Usage: run_unicode.sh SFXPACK LAUNCHER RECORDER OUTPUT_DIR   (DISPLAY, WINEPREFIX and SFX_WINDOW_TEXT set)
set -u
sfxpack=$1 launcher=$2 recorder=$3 out=$4
source "$(dirname "$0")/e2e_common.sh"

payload="$out/payload"
mkdir -p "$payload/sub"
cp "$recorder" "$payload/setup.exe"
echo "data" >"$payload/sub/data.txt"
printf 'caf\xc3\xa9' >"$payload/Café.txt"
build -o "$out/own.exe" --run setup.exe --args "/tree /codepage <TD> <AD>" "$payload"
build -o "$out/shared.exe" --shared-temp --run setup.exe --args "/tree /codepage <TD> <AD>" "$payload"
# A program and arguments whose letters the packager's code page holds.
mkdir -p "$out/named"
cp "$recorder" "$out/named/Café.exe"
build -o "$out/named.exe" --run Café.exe --args "/codepage Crème brûlée" "$out/named"
# Names in four scripts, the program's too, and arguments in them.
scripts="$out/scripts"
mkdir -p "$scripts/日本語" "$scripts/Κείμενα"
names=("Übersicht.txt" "日本語/説明.txt" "Κείμενα/Αρχεία.txt" "Привет.txt" "привет2.txt" "日本.txt" "中文.txt")
for name in "${names[@]}"; do echo "$name" >"$scripts/$name"; done
cp "$recorder" "$scripts/Установка.exe"
build -o "$out/scripts.exe" --run Установка.exe --args "/tree /codepage Ünïcödé Κείμενο 日本" "$scripts"

drive_c=${marker_root%/}
saved_temp=$(reg_value TEMP)
trap 'set_temp "$saved_temp"' EXIT

# Everything on drive C: that changed since the marker, but the folders the
# run may use; one path per line.
changed_elsewhere() {  # marker, allowed folder...
  local marker=$1; shift
  local prune=()
  for allowed in "$@"; do prune+=(-path "$allowed" -prune -o); done
  find "$drive_c" "${prune[@]}" -newer "$marker" -print | grep -v -x -F -e "$drive_c" -e "$drive_c/Temp"
}

# One run: the setup copied into C:\<folder>\, TEMP and TMP set to
# C:\Temp\<folder>, then what the recorder saw and what is left.
run_in() {  # locale, code page, folder, setup
  local locale=$1 codepage=$2 folder=$3 setup=$4
  local what="$setup in C:\\$folder, code page $codepage"
  rm -rf "${drive_c:?}/$folder" "$drive_c/Temp/$folder" "$result_unix"
  mkdir -p "$drive_c/$folder" "$drive_c/Temp/$folder"
  cp "$out/$setup" "$drive_c/$folder/Setup.exe"
  LANG=$locale LC_ALL=$locale set_temp "C:\\Temp\\$folder"
  touch "$out/marker"
  LANG=$locale LC_ALL=$locale start_launcher "C:\\$folder\\Setup.exe"
  wait_launcher; code=$?
  check "$what: exit 0 (got $code)" test "$code" -eq 0
  check "$what: the program ran under code page $codepage" grep -qxF "codepage=$codepage" "$result_unix"
  local temp_folder="C:\\Temp\\$folder\\"
  local here
  here=$(sed -n 's/^here=//p' "$result_unix" 2>/dev/null)
  if [ "$setup" = shared.exe ]; then
    check "$what: the files were in the temporary folder" test "$here" = "$temp_folder"
  else
    check "$what: the files were in a folder of its own inside it ($here)" \
      bash -c "[[ '$here' == '${temp_folder}'sfx-????????'\\' ]]"
  fi
  check "$what: <TD> and <AD> name the real folders" \
    grep -qxF "command=${here}setup.exe /tree /codepage $here C:\\$folder\\" "$result_unix"
  check "$what: every file was there" \
    bash -c "grep -q '^tree=sub\\\\data.txt 5 ' '$result_unix' && grep -q '^tree=setup.exe ' '$result_unix'"
  check "$what: Café.txt lands as itself" grep -q "^tree=Café.txt 5 " "$result_unix"
  # Folders that a shared temporary folder got stay, as they always have.
  check "$what: nothing left in the temporary folder" test -z "$(find "$drive_c/Temp/$folder" -mindepth 1 \( -type f -o -name 'sfx-*' \))"
  local elsewhere
  elsewhere=$(changed_elsewhere "$out/marker" "$drive_c/Temp/$folder")
  check "$what: nothing written anywhere else${elsewhere:+: $elsewhere}" test -z "$elsewhere"
  rm -rf "${drive_c:?}/$folder" "$drive_c/Temp/$folder"
}

for setting in en_US.UTF-8:1252 ja_JP.UTF-8:932 ru_RU.UTF-8:1251; do
  locale=${setting%:*} codepage=${setting#*:}
  for folder in Łódź Ελληνικά Кириллица 日本語; do
    run_in "$locale" "$codepage" "$folder" own.exe
  done
  run_in "$locale" "$codepage" "Łódź" shared.exe
done

# A program named in the code page's letters, with such arguments.
set_temp "$saved_temp"
rm -f "$result_unix"
LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8 start_launcher named.exe
wait_launcher; code=$?
check "Café.exe: exit 0 (got $code)" test "$code" -eq 0
check "Café.exe ran with its arguments" grep -q '^command=.*\\Café\.exe /codepage Crème brûlée$' "$result_unix"

# The names in four scripts unpack as they are under each code page, and
# the program named in Cyrillic starts with its arguments.
for setting in en_US.UTF-8:1252 ru_RU.UTF-8:1251 ja_JP.UTF-8:932; do
  locale=${setting%:*} codepage=${setting#*:}
  rm -f "$result_unix"
  LANG=$locale LC_ALL=$locale start_launcher scripts.exe
  wait_launcher; code=$?
  what="names in four scripts, code page $codepage"
  check "$what: exit 0 (got $code)" test "$code" -eq 0
  check "$what: the program ran under that code page" grep -qxF "codepage=$codepage" "$result_unix"
  check "$what: Установка.exe started with its arguments" \
    grep -q '\\Установка\.exe /tree /codepage Ünïcödé Κείμενο 日本$' "$result_unix"
  for name in "${names[@]}"; do
    check "$what: $name unpacked as itself" grep -qF "tree=${name//\//\\} $(wc -c <"$scripts/$name") " "$result_unix"
  done
  check "$what: nothing left" bash -c "! ls -d '$temp'/sfx-* 2>/dev/null"
done

# The progress window shows the real name of the file being written. The
# file is large enough for the window to stand some seconds while it is
# read: 40 MB were written in about a second and a half.
mkdir -p "$out/shown/日本語"
cp "$recorder" "$out/shown/setup.exe"
head -c 120000000 /dev/urandom >"$out/shown/日本語/大きなファイル.bin"
build -o "$out/shown.exe" --fast --run setup.exe "$out/shown"
start_launcher shown.exe
find_window "Varimo Setup" >/dev/null && sleep 1
shown=$($wine "$window_text" "Varimo Setup" 1 2>/dev/null | tr -d '\r')
# The unbranded window's size, for the branded ones below.
default_size=$($wine "$window_text" "Varimo Setup" size 2>/dev/null | tr -d '\r')
wait_launcher; code=$?
check "the progress window shows the real name (\"$shown\")" grep -q '日本語\\大きなファイル\.bin$' <<<"$shown"
check "the large file's setup: exit 0 (got $code)" test "$code" -eq 0

# A packager's caption and texts, in a Latin and a non-Latin script: the
# launcher finds its controls as ever, and the window keeps its size. The
# window is looked for by its caption through Windows (what X is told of it
# depends on the locale Wine starts in), in the locale of the caption's
# script.
window_found() {  # title
  for _ in $(seq 1 100); do
    $wine "$window_text" "$1" 3 >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}
branded=(
  "en_US.UTF-8|Acme Installer|Installing Acme Tools & Fonts 2026 …|Stop"
  "ja_JP.UTF-8|日本語のセットアップ|アクメ・ツールをインストールしています|キャンセル"
)
for i in "${!branded[@]}"; do
  IFS='|' read -r locale title heading cancel <<<"${branded[$i]}"
  export LANG=$locale LC_ALL=$locale
  build -o "$out/branded.exe" --fast --run setup.exe --title "$title" --heading "$heading" --cancel-text "$cancel" "$out/shown"
  start_launcher branded.exe
  what="branded window \"$title\""
  window_found "$title"; found=$?
  check "$what: shown with its caption" test "$found" -eq 0
  if [ "$found" -eq 0 ]; then
    shown() { $wine "$window_text" "$title" "$1" 2>/dev/null | tr -d '\r'; }
    # The file's name first: each look at the window takes Wine a fraction
    # of a second.
    name_line=$(shown 1)
    sleep 0.5
    import -window root "$out/branded-$i.png"
    size=$(shown size)
    check "$what: the default window's size ($size)" test -n "$size" -a "$size" = "$default_size"
    # The control holds '&' doubled: a single one would underline the next letter.
    check "$what: its line of text" test "$(shown 65535)" = "${heading//&/\&\&}"
    check "$what: its Cancel button" test "$(shown 3)" = "$cancel"
    check "$what: the file name line as ever" grep -q '大きなファイル\.bin$' <<<"$name_line"
  fi
  wait_launcher; code=$?
  check "$what: exit 0 (got $code)" test "$code" -eq 0
  unset LANG LC_ALL
done

echo "$failures failed"
[ "$failures" -eq 0 ]
