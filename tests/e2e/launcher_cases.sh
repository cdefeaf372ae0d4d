#!/bin/sh
# Runs the setups that tools/i686_guest_check.sh made, in the current folder,
# one after the other, answering their windows as a user would, and prints
# what happened as "RESULT <case> ..." lines. The same lines from the i686
# launcher (in the 32-bit guest) and from the x86_64 launcher (on the host)
# must agree. POSIX sh: the guest has no bash.
#
# Usage: launcher_cases.sh WINE SHOTS
#   WINE   the Wine loader; DISPLAY and WINEPREFIX set, the prefix booted
#   SHOTS  a folder for the screenshots (xwd files)
# window_text.exe and the setups lie in the current folder.
wine=$1 shots=$2
mkdir -p "$shots"
temp_windows=$($wine cmd.exe /c echo %TEMP% 2>/dev/null | tr -d '\r')
temp=$($wine winepath.exe -u "$temp_windows" 2>/dev/null | tr -d '\r')
temp=${temp%/}
result=$PWD/result.txt
SFX_RESULT=$($wine winepath.exe -w "$result" 2>/dev/null | tr -d '\r')
export SFX_RESULT

# Waits up to a minute for a window with this exact title; prints its id.
find_window() {
  i=0
  while [ $i -lt 600 ]; do
    id=$(xdotool search --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
    i=$((i + 1))
  done
  return 1
}
# Presses a key in a window until it is gone: a click on its top edge first
# activates it, as a user's click would (the display has no window manager).
answer() {  # window id, key
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)" || return 0
    xdotool mousemove --window "$1" $((WIDTH / 2)) 3 click 1 key "$2" 2>/dev/null
    sleep 1
    xdotool getwindowname "$1" >/dev/null 2>&1 || return 0
  done
}
# Runs one setup: its exit code, then what the setup program recorded.
# Boxes and windows are handled by the function named in $2 meanwhile.
run_case() {  # case, handler, [setup, when not <case>.exe, [its arguments...]]
  rm -f "$result"
  name=$1 handler=$2 setup=${3:-$1.exe}
  shift 2
  [ $# -gt 0 ] && shift
  $wine "$setup" "$@" >/dev/null 2>&1 &
  pid=$!
  $handler "$name"
  wait $pid
  echo "RESULT $name exit=$?"
  [ -e "$result" ] && sed "s/^/RESULT $name recorder /" "$result" | tr -d '\r'
  find "$temp" -mindepth 1 \( -type f -o -name 'sfx-*' \) | sed "s|^$temp/|RESULT $name left |"
}
nothing() { :; }
# Looks at the display every 100 ms while a silent run lasts: each window
# but the recording program's console is a result of its own.
unseen() {
  while kill -0 $pid 2>/dev/null; do
    xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | grep -v 'setup\.exe$' | sed "s/^/RESULT $1 window /"
    sleep 0.1
  done
}
box() {  # answers the one box the case shows with Return
  id=$(find_window "$2") && answer "$id" Return && echo "RESULT $1 box $2"
}
failure_report() { box "$1" Anwendungsfehler; }
archive_error() { box "$1" "Archive read error"; }
stopped() {
  id=$(find_window "Setup stopped") || return
  sleep 2
  xwd -root -silent -out "$shots/box.xwd"
  answer "$id" Return && echo "RESULT $1 box Setup stopped"
}
cancel() {
  id=$(find_window "Varimo Setup") || return
  sleep 1
  xwd -root -silent -out "$shots/progress.xwd"
  eval "$(xdotool getwindowgeometry --shell "$id")"
  xdotool mousemove --window "$id" $((WIDTH / 2)) $((HEIGHT * 82 / 100)) click 1
  echo "RESULT $1 clicked Cancel"
}
# The overwrite question comes while the progress window shows how far the
# run got; the file already there stays. The screenshot is of the box's own
# window, a second after it appeared: xwd's capture of the whole screen
# shows this box black where it is painted (ImageMagick's import, which
# reads each window by its own visual, shows it whole at the same moment).
overwrite() {
  id=$(find_window "File Exists") || return
  echo "RESULT $1 percent $($wine window_text.exe "Varimo Setup" 2 2>/dev/null | tr -d '\r')"
  sleep 1
  xwd -id "$id" -silent -out "$shots/question.xwd"
  answer "$id" n && echo "RESULT $1 kept $(cat "$temp/b.txt")"
}

rm -rf "${temp:?}"/*
run_case own nothing
run_case ok nothing
run_case names nothing
run_case scripts nothing "Łódź/scripts.exe"
run_case hostile failure_report
run_case damaged stopped
run_case cancel cancel
# Another program renames a setup that has just started and puts another
# setup at its name: the launcher reads only the file it runs from.
cp own.exe swapped.exe
rm -f swapped.exe.moved
run_case swapped archive_error swap_runner.exe swapped.exe ok.exe
echo old >"$temp/b.txt"
run_case percent overwrite
rm -f "$temp/b.txt"
# Unattended: silent with a log, silent on a damaged file, and extracting
# only into a folder named beyond the code page (its files by checksum).
log=$($wine winepath.exe -u 'C:\sfx.log' 2>/dev/null | tr -d '\r')
run_case silent unseen ok.exe /sfx:silent '/sfx:log=C:\sfx.log'
tr -d '\r' <"$log" | sed 's/ .*//' | uniq -c | sed 's/^ */RESULT silent logged /'
rm -f "$log"
run_case damaged-silent unseen damaged.exe /sfx:silent
target=$($wine winepath.exe -u 'C:\Ziel Ordner' 2>/dev/null | tr -d '\r')
run_case extract unseen ok.exe /sfx:silent '/sfx:extract=C:\Ziel Ordner\日本'
(cd "$target/日本" && find . -type f ! -name '*.exe' -exec md5sum {} + | sort -k2 | sed 's|  \./| |; s/^/RESULT extract file /')
rm -rf "$target"
# Extract only over an earlier version, stopped by the damaged file: the
# earlier version comes back whole, and the user's own file stays.
keep=$($wine winepath.exe -u 'C:\keep' 2>/dev/null | tr -d '\r')
mkdir -p "$keep"
echo "old data" >"$keep/data.bin"
echo "mine" >"$keep/mine.txt"
run_case keep unseen damaged.exe /sfx:silent '/sfx:extract=C:\keep'
(cd "$keep" && find . -type f -exec md5sum {} + | sort -k2 | sed 's|  \./| |; s/^/RESULT keep file /')
rm -rf "$keep"
# A batch program gets its arguments as passed, or none that cmd would
# take for a command.
args=$($wine winepath.exe -u 'C:\args.txt' 2>/dev/null | tr -d '\r')
run_case batch unseen batch.exe /sfx:silent 'a b' 'c,d'
tr -d '\r' <"$args" | sed 's/^/RESULT batch args /'
rm -f "$args"
run_case batch-hostile unseen batch.exe /sfx:silent 'x&C:\outside.exe'
[ -e "$args" ] && echo "RESULT batch-hostile recorder ran"
echo "RESULT end"
