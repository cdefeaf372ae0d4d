#!/usr/bin/env bash
# Unattended runs of the real launcher (x86_64) under Wine, driven without a
# key press or click: the /sfx: switches an administrator gives a setup.
# During every silent run the visible windows are listed every 100 ms: none
# of the launcher's may appear. Each run must end by itself with the code the README's table
# gives, leave nothing behind and say in its log what happened. Setups built
# with --no-switches, or without the builder's section, must run as before.
# Usage: run_switches.sh SFXPACK LAUNCHER RECORDER OUTPUT_DIR   (DISPLAY, WINEPREFIX and SFX_WINDOW_TEXT set)
set -u
sfxpack=$1 launcher=$2 recorder=$3 out=$4
source "$(dirname "$0")/e2e_common.sh"
# Wine reads the command line in the locale it starts in.
export LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8

payload="$out/payload"
mkdir -p "$payload/sub"
cp "$recorder" "$payload/setup.exe"
echo "readme" >"$payload/readme.txt"
perl -e 'srand(5); print map { chr(int(rand(256))) } 1 .. 300000' >"$payload/sub/big.bin"
build -o "$out/plain.exe" --run setup.exe --args "/exit=7" "$payload"
build -o "$out/passing.exe" --pass-arguments --run setup.exe "$payload"
build -o "$out/noswitches.exe" --no-switches --pass-arguments --run setup.exe "$payload"
# What a builder without our section makes: the bare launcher and a catalog
# whose configuration names only the program.
build -o "$out/handmade.exe" --no-switches --shared-temp --no-checksums --ansi-names --run setup.exe "$payload"

logs="$marker_root/logs"
mkdir -p "$logs"
log_windows='C:\logs\run.log'
log="$logs/run.log"
nothing_left() { ! ls -d "$temp"/sfx-* "$temp/setup.exe" "$temp/\$d\$e\$l\$.lst" 2>/dev/null | grep -q .; }

# The visible windows, listed every 100 ms while a run lasts.
visible() { xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null; }
before=$(visible | sort -u)
watch_windows() {
  (while :; do visible; sleep 0.1; done) >"$out/windows.txt" 2>/dev/null &
  watcher=$!
}
no_window_appeared() {
  kill "$watcher"; wait "$watcher" 2>/dev/null
  local appeared
  # The recording setup program is a console program: its console's
  # window, named after it, is the program's, not the launcher's.
  appeared=$(sort -u "$out/windows.txt" | comm -13 <(echo "$before") - | grep -v '\\setup\.exe$')
  [ -z "$appeared" ] || { echo "windows that appeared: $(echo "$appeared" | paste -sd'|')"; return 1; }
}
some_window_appeared() { ! no_window_appeared >/dev/null; }
# A silent run of `setup` with more arguments; its exit code in `code`.
run_silent() {  # setup, arguments...
  rm -f "$result_unix"
  watch_windows
  start_launcher "$@"
  wait_launcher; code=$?
}
logged() { tr -d '\r' <"$log" | grep -qx -- "$1"; }
lines_end_in_cr_lf() { [ "$(grep -c $'\r$' "$log")" -eq "$(wc -l <"$log")" ]; }
ends_with() { [ "$(tail -2 "$log" | tr -d '\r' | paste -sd' ')" = "$1" ]; }
nothing_ran() { [ ! -e "$result_unix" ]; }

# 1. A normal setup, silent: the program runs and its exit code is the
# run's, every event is logged, nothing stays.
rm -f "$log"
run_silent plain.exe /sfx:silent "/sfx:log=$log_windows"
check "silent: no window appeared" no_window_appeared
check "silent: the program's exit code 7" test "$code" -eq 7
check "silent: the program ran" test -e "$result_unix"
check "silent: nothing left in the temporary folder" nothing_left
check "silent log: the start, with the launcher's version and the setup" logged 'start launcher [0-9][0-9.]* .*\\plain\.exe'
check "silent log: the extraction folder" logged "folder ${temp_windows//\\/\\\\}sfx-[0-9A-F]\{8\}\\\\"
check "silent log: each file written" test "$(grep -c '^file ' "$log")" -eq 3
check "silent log: the program's command line" logged 'run .*\\setup\.exe /exit=7'
check "silent log: its exit code, then the end" ends_with "exit 7 end 7"
check "silent log: lines end in CR LF" lines_end_in_cr_lf
# A second run appends, its switches in any case.
run_silent plain.exe "/SFX:LOG=$log_windows" /Sfx:Silent
check "silent, switches in any case: no window appeared" no_window_appeared
check "silent, switches in any case: exit 7" test "$code" -eq 7
check "the log is appended to" test "$(grep -c '^start ' "$log")" -eq 2
run_silent plain.exe /sfx:silent "/sfx:log=C:\\no such folder\\run.log"
check "a log that can't be written does not stop the run" test "$code" -eq 7 -a -e "$result_unix"
no_window_appeared

# 2. Setups that must stop, silent: each ends by itself with its code and
# its log line, leaves nothing and shows nothing.
stub_size=$(stat -c %s "$launcher")
check "a byte change that keeps the size found" flip_a_byte "$out/plain.exe" "$out/flipped.exe"
head -c $((stub_size + 150000)) "$out/plain.exe" >"$out/cut.exe"
for case in flipped:23:23 cut:112:1392; do
  IFS=: read -r name expected full <<<"$case"
  rm -f "$log"
  run_silent "$name.exe" /sfx:silent "/sfx:log=$log_windows"
  check "silent $name setup: no window appeared" no_window_appeared
  check "silent $name setup: exit $expected" test "$code" -eq "$expected"
  check "silent $name setup: nothing ran" nothing_ran
  check "silent $name setup: nothing left" nothing_left
  check "silent $name setup: the box's text logged" logged "message .*Damaged file: the setup will not run\..*"
  check "silent $name setup: the end logged" logged "end $full"
done
# A temporary folder that is a file: the failure report, unseen.
echo file >"$marker_root/notafolder"
saved_temp=$(reg_value TEMP)
set_temp 'C:\notafolder'
rm -f "$log"
run_silent plain.exe /sfx:silent "/sfx:log=$log_windows"
set_temp "$saved_temp"
check "silent, unwritable temporary folder: no window appeared" no_window_appeared
check "silent, unwritable temporary folder: exit 1" test "$code" -eq 1
check "silent, unwritable temporary folder: nothing ran" nothing_ran
check "silent, unwritable temporary folder: the failure report logged" logged "message Exception .*"
check "silent, unwritable temporary folder: the end logged" logged "end 1"
rm -f "$marker_root/notafolder"

# 3. Extract only, into a new folder with blanks and letters beyond the
# code page, its parents made: every file bit for bit, nothing run, nothing
# deleted, no list left; silent without a window, else with the progress
# window.
target_windows='C:\Ziel Ordner\Ünïcödé 日本\x'
target="$marker_root/Ziel Ordner/Ünïcödé 日本/x"
rm -rf "$marker_root/Ziel Ordner"
run_silent plain.exe /sfx:silent "/sfx:extract=$target_windows"
check "extract only, silent: no window appeared" no_window_appeared
check "extract only: exit 0" test "$code" -eq 0
check "extract only: nothing ran" nothing_ran
check "extract only: every file there, bit for bit" diff -r "$payload" "$target"
check "extract only: no delete list left" test ! -e "$target/\$d\$e\$l\$.lst"
check "extract only: nothing in the temporary folder" nothing_left
rm -rf "$marker_root/Ziel Ordner"
watch_windows
start_launcher plain.exe "/sfx:extract=$target_windows"
shown=$(find_window "Varimo Setup")
wait_launcher; code=$?
check "extract only, not silent: the progress window shows" test -n "$shown"
check "the window watch sees it too" some_window_appeared
check "extract only, not silent: exit 0" test "$code" -eq 0
check "extract only, not silent: the files there" diff -r "$payload" "$target"
# Into the same folder again: its files are replaced, as in any run.
run_silent plain.exe "/sfx:extract=$target_windows" /sfx:silent
no_window_appeared
check "extract only, again into the same folder: exit 0" test "$code" -eq 0
check "extract only, again into the same folder: the files there" diff -r "$payload" "$target"
rm -rf "$marker_root/Ziel Ordner"

# The overwrite question, silent: it takes its default answer, Yes, and
# its text goes to the log.
build -o "$out/ask.exe" --ask-overwrite --run setup.exe "$payload"
ask_unix="$marker_root/ask"
rm -rf "$ask_unix"
run_silent ask.exe /sfx:silent '/sfx:extract=C:\ask'
no_window_appeared
echo "changed" >"$ask_unix/readme.txt"
rm -f "$log"
run_silent ask.exe /sfx:silent '/sfx:extract=C:\ask' "/sfx:log=$log_windows"
check "silent overwrite question: no window appeared" no_window_appeared
check "silent overwrite question: exit 0" test "$code" -eq 0
check "silent overwrite question: answered Yes, the file replaced" diff "$payload/readme.txt" "$ask_unix/readme.txt"
check "silent overwrite question: its text logged" logged 'message C:\\ask\\readme\.txt exists\. Overwrite?'
rm -rf "$ask_unix"

# 4. An unknown or incomplete switch: nothing extracted, code 87; a box
# when not silent, the log line when silent.
rm -f "$result_unix"
start_launcher plain.exe /sfx:bogus
expect_box "Setup stopped" "unknown switch"
wait_launcher; code=$?
check "unknown switch: exit 87" test "$code" -eq 87
check "unknown switch: nothing ran" nothing_ran
check "unknown switch: nothing left" nothing_left
rm -f "$log"
run_silent plain.exe /sfx:silent /sfx:extract= "/sfx:log=$log_windows"
check "incomplete switch, silent: no window appeared" no_window_appeared
check "incomplete switch, silent: exit 87" test "$code" -eq 87
check "incomplete switch, silent: the switch named in the log" logged "message /sfx:extract= *Unknown switch: the setup will not run\..*"
check "incomplete switch, silent: the end logged" logged "end 87"

# 5. The program's own arguments go on without the switches.
run_silent passing.exe /S /sfx:silent "a b" /qn
no_window_appeared
check "arguments: the switches taken, the rest passed on" grep -qF ' /S "a b" /qn' "$result_unix"
check "arguments: no switch reached the program" bash -c "! grep -qi 'sfx:' '$result_unix'"

# 6. Setups that take no switches: everything goes to the program (when
# it asks for the launcher's arguments), the window shows, nothing else
# changes.
for name in noswitches handmade; do
  rm -f "$result_unix"
  start_launcher "$name.exe" /sfx:silent 'C:\nowhere' /sfx:extract=C:\\nowhere
  shown=$(find_window "Varimo Setup")
  wait_launcher; code=$?
  check "$name: the progress window shows" test -n "$shown"
  check "$name: exit 0" test "$code" -eq 0
  check "$name: the program ran" test -e "$result_unix"
  check "$name: nothing extracted elsewhere" test ! -e "$marker_root/nowhere"
  case $name in
    noswitches) check "noswitches: the switches reach the program as typed" \
                  grep -qF 'setup.exe /sfx:silent C:\nowhere /sfx:extract=C:\nowhere' "$result_unix" ;;
    handmade) check "handmade: the program gets no arguments" grep -qx 'command=.*\\setup\.exe' "$result_unix" ;;
  esac
done

rm -rf "$logs"
echo "$failures failed"
exit $((failures > 0))
