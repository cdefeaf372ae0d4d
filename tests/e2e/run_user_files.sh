#!/usr/bin/env bash
# Runs of the real launcher (x86_64) under Wine where the user's own files
# are at stake, and where others could make it run what nobody wrote:
# extract-only over a folder that holds an earlier version, stopped by a
# changed byte or a Cancel, or pointed at the running setup's own folder;
# a batch program given arguments that cmd would take for commands, started
# beside a planted program of a command's name, or from a temporary folder
# whose path holds a "%"; links planted in a folder of its own while the
# program runs; a log given arguments that some readers take for line
# breaks. Each checks the user's files (content, mode and time) and marker
# files outside, and that nothing was left behind.
# Usage: run_user_files.sh SFXPACK LAUNCHER RECORDER OUTPUT_DIR   (DISPLAY, WINEPREFIX and SFX_WINDOW_TEXT set)
set -u
sfxpack=$1 launcher=$2 recorder=$3 out=$4
source "$(dirname "$0")/e2e_common.sh"
export LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8

victim="$marker_root/outside"
mkdir -p "$victim/folder"
echo "victim" >"$victim/victim.txt"
echo "inside" >"$victim/folder/inside.txt"
cp "$recorder" "$victim/pwn.exe"
victim_whole() { grep -qx victim "$victim/victim.txt" && grep -qx inside "$victim/folder/inside.txt" && [ -f "$victim/pwn.exe" ]; }
nothing_ran() { [ ! -e "$result_unix" ]; }
# Every file and folder below a folder; for a file, whether it may be
# written, its size, time and a hash. (A folder's time changes with what is
# renamed in it; Wine gives a file named .exe the execute bits.)
state_of() {
  (cd "$1" && find . -mindepth 1 -type d -printf '%p/\n' -o -printf '%p %y %s %T@ ' \
    -exec sh -c '[ -w "$1" ] && printf "writable " || printf "read-only "; md5sum <"$1"' _ {} \; | sort)
}
# The folder an administrator extracts to, as it was before the run, or the
# difference shown.
keep_as_before() {  # what
  local now
  now=$(state_of "$keep")
  check "$1: the folder exactly as before" test "$before" = "$now"
  [ "$before" = "$now" ] || diff <(echo "$before") <(echo "$now") | head -10
}
logs="$marker_root/logs"
mkdir -p "$logs"
log_windows='C:\logs\run.log'
log="$logs/run.log"
logged() { tr -d '\r' <"$log" | grep -q -- "$1"; }

payload="$out/payload"
mkdir -p "$payload/sub"
cp "$recorder" "$payload/setup.exe"
echo "new readme" >"$payload/readme.txt"
echo "new notes" >"$payload/sub/notes.txt"
build -o "$out/plain.exe" --run setup.exe "$payload"
# A changed byte in the second entry's data (setup.exe): the first,
# readme.txt, has been written by then.
check "a byte change that keeps the size found" flip_a_byte "$out/plain.exe" "$out/flipped.exe"
# A file large enough to click Cancel while it is written, after the
# smaller ones.
mkdir -p "$out/big-payload"
cp -r "$payload/." "$out/big-payload/"
head -c 150000000 /dev/urandom >"$out/big-payload/zz-big.bin"
build -o "$out/big.exe" --run setup.exe "$out/big-payload"

# An earlier version where the administrator extracts to: other content,
# a read-only file with an old date, a file of the user's own, and a file
# at the name the launcher's delete list takes in other runs.
keep="$marker_root/keep"
make_keep() {
  rm -rf "$keep"
  mkdir -p "$keep/sub"
  echo "old readme" >"$keep/readme.txt"
  echo "old program" >"$keep/setup.exe"
  echo "old notes" >"$keep/sub/notes.txt"
  echo "the user's own" >"$keep/mine.txt"
  echo "the user's list" >"$keep/\$d\$e\$l\$.lst"
  touch -d '2001-02-03 04:05:06' "$keep/readme.txt" "$keep/sub/notes.txt"
  chmod a-w "$keep/readme.txt"
}

# 1. Extract-only over the earlier version, stopped by the changed byte:
# everything as it was, each replaced file restored, exit 23.
make_keep
before=$(state_of "$keep")
rm -f "$log" "$result_unix"
start_launcher flipped.exe /sfx:silent '/sfx:extract=C:\keep' "/sfx:log=$log_windows"
wait_launcher; code=$?
check "extract-only, changed byte: exit 23" test "$code" -eq 23
keep_as_before "extract-only, changed byte"
check "extract-only, changed byte: the replaced file logged as restored" logged '^restored C:\\keep\\readme\.txt$'
# Into a new folder and its new parent: both go again.
rm -rf "$marker_root/new"
start_launcher flipped.exe /sfx:silent '/sfx:extract=C:\new\deep'
wait_launcher; code=$?
check "extract-only into new folders, changed byte: exit 23" test "$code" -eq 23
check "extract-only into new folders, changed byte: the folders it made are gone" test ! -e "$marker_root/new"

# 2. The same with a Cancel while the large file is written: 1223.
make_keep
before=$(state_of "$keep")
rm -f "$log"
start_launcher big.exe '/sfx:extract=C:\keep' "/sfx:log=$log_windows"
cancel_progress
wait_launcher; code=$?
check "extract-only, Cancel: exit 1223" test "$code" -eq $((1223 & 255))
keep_as_before "extract-only, Cancel"
check "extract-only, Cancel: logged" logged '^cancel C:\\keep$'
check "extract-only, Cancel: the replaced files logged as restored" logged '^restored C:\\keep\\setup\.exe$'

# 3. Extract-only that works: the new files in place, the user's own file
# and the file at the list's name untouched, nothing set aside left.
make_keep
rm -f "$log" "$result_unix"
start_launcher plain.exe /sfx:silent '/sfx:extract=C:\keep'
wait_launcher; code=$?
check "extract-only over an earlier version: exit 0" test "$code" -eq 0
check "extract-only over an earlier version: the new files" \
  bash -c "cmp '$payload/readme.txt' '$keep/readme.txt' && cmp '$payload/setup.exe' '$keep/setup.exe' && cmp '$payload/sub/notes.txt' '$keep/sub/notes.txt'"
check "extract-only over an earlier version: the user's files untouched" \
  bash -c "grep -qx \"the user's own\" '$keep/mine.txt' && grep -qx \"the user's list\" '$keep/\$d\$e\$l\$.lst'"
check "extract-only over an earlier version: nothing else there" \
  test "$(cd "$keep" && find . -type f | sort | paste -sd' ')" = "./\$d\$e\$l\$.lst ./mine.txt ./readme.txt ./setup.exe ./sub/notes.txt"
check "extract-only over an earlier version: nothing ran" nothing_ran

# 4. Extract-only into the setup's own folder ("."), started from there.
# A changed byte: the user's file there comes back. A setup that holds a
# file of its own name: stopped before anything is touched.
rm -rf "$keep"
make_keep
rm -f "$keep/setup.exe"
cp "$out/flipped.exe" "$keep/flipped.exe"
before=$(state_of "$keep")
(cd "$keep" && exec $wine flipped.exe /sfx:silent /sfx:extract=. </dev/null >>"$out/wine.log" 2>&1) & launcher_pid=$!
wait_launcher; code=$?
check "extract-only into its own folder, changed byte: exit 23" test "$code" -eq 23
keep_as_before "extract-only into its own folder, changed byte"
make_keep
cp "$out/plain.exe" "$keep/setup.exe"
before=$(state_of "$keep")
rm -f "$log"
(cd "$keep" && exec $wine setup.exe /sfx:silent /sfx:extract=. "/sfx:log=$log_windows" </dev/null >>"$out/wine.log" 2>&1) & launcher_pid=$!
wait_launcher; code=$?
check "extract-only over the running setup: exit 29" test "$code" -eq 29
keep_as_before "extract-only over the running setup"
check "extract-only over the running setup: the file named" logged 'message .*keep\\setup\.exe'
rm -rf "$keep"

# 5. A batch program. It writes the arguments it sees, and calls a bare
# command that a program planted where the setup starts could answer.
mkdir -p "$out/batch"
printf '@echo off\r\necho [%%1] [%%2] [%%3]>C:\\logs\\args.txt\r\nxcopy /? >nul 2>&1\r\nexit /b 7\r\n' >"$out/batch/install.cmd"
build -o "$out/batch.exe" --exit-code --pass-arguments --run install.cmd "$out/batch"
cp "$recorder" "$out/xcopy.exe"
args="$logs/args.txt"
run_batch() {  # arguments...
  rm -f "$args" "$result_unix"
  start_launcher batch.exe /sfx:silent "$@"
  wait_launcher; code=$?
}
run_batch 'a b' 'c,d' 'C:\x y\'
check "batch: exit 7" test "$code" -eq 7
check "batch: its arguments as passed" test "$(tr -d '\r' <"$args" 2>/dev/null)" = '["a b"] ["c,d"] ["C:\x y\"]'
check "batch: the program planted beside the setup never ran" nothing_ran
for hostile in 'x&C:\outside\pwn.exe' '"\"&C:\outside\pwn.exe"' 'a|C:\outside\pwn.exe' '%COMSPEC%' '^&' '(x)'; do
  run_batch /S "$hostile"
  check "batch, argument $hostile: refused with 87" test "$code" -eq 87
  check "batch, argument $hostile: nothing ran" bash -c "[ ! -e '$args' ] && [ ! -e '$result_unix' ]"
done
rm -f "$log"
run_batch 'x&C:\outside\pwn.exe' "/sfx:log=$log_windows"
check "batch, refused argument: logged by name" logged '^message x&C:\\outside\\pwn\.exe .*would not take this argument'
rm -f "$args" "$result_unix"
start_launcher batch.exe 'a|C:\outside\pwn.exe'
expect_box "Setup stopped" "batch, refused argument, with windows"
wait_launcher; code=$?
check "batch, refused argument, with windows: exit 87" test "$code" -eq 87
check "batch, refused argument, with windows: nothing ran" bash -c "[ ! -e '$args' ] && [ ! -e '$result_unix' ]"
check "batch: every victim whole" victim_whole
rm -f "$out/xcopy.exe"
# A "%" in the temporary folder's path: the batch runs all the same.
old_temp=$(reg_value TEMP)
mkdir -p "$marker_root/te%OS%mp"
set_temp 'C:\te%OS%mp'
run_batch plain
set_temp "$old_temp"
check "batch from a temporary folder with a %: exit 7" test "$code" -eq 7
check "batch from a temporary folder with a %: it ran" test -e "$args"
check "batch from a temporary folder with a %: nothing left" test -z "$(ls -A "$marker_root/te%OS%mp")"
rm -rf "$marker_root/te%OS%mp"

# 6. Links planted in a folder of its own while the program runs: the
# clean-up never deletes what they lead to, and leaves nothing.
build -o "$out/waiting.exe" --run setup.exe --args "/wait=3000" "$payload"
rm -f "$result_unix"
start_launcher waiting.exe
own=
for _ in $(seq 1 100); do
  own=$(ls -d "$temp"/sfx-* 2>/dev/null | head -1)
  [ -n "$own" ] && [ -e "$own/setup.exe" ] && break
  sleep 0.1
done
check "links: the folder of its own found" test -n "$own"
ln -s "$victim/victim.txt" "$own/link-to-file.txt"
ln -s "$victim/folder" "$own/link-to-folder"
ln -s "$victim/folder" "$own/sub/link-in-sub"
wait_launcher; code=$?
check "links: exit 0" test "$code" -eq 0
check "links: what they led to is whole" victim_whole
# A link can be deleted as itself where the system opens it as itself; where
# it follows the link all the same (Wine), the link is left, and logged.
check "links: nothing left but links that could not be told from what they lead to" \
  test -z "$(find "$temp" -mindepth 1 ! -type l ! -path "$own" ! -path "$own/sub")"
rm -rf "${own:?}"

# 7. Two entries that land on one file as Windows compares names, made by
# hand (the builder refuses them): refused before anything is written.
mkdir -p "$out/twins" "$out/flat/a" "$out/flat/b"
cp "$recorder" "$out/twins/setup.exe"
cp "$recorder" "$out/flat/setup.exe"
echo one >"$out/twins/readme.txt"
echo two >"$out/twins/README.TXU"
echo one >"$out/flat/a/readme.txt"
echo two >"$out/flat/b/readme.txu"
build -o "$out/twins.exe" --run setup.exe "$out/twins"
build -o "$out/flat.exe" --flat --run setup.exe "$out/flat"
perl -0777 -pi -e 's/README\.TXU/README.TXT/' "$out/twins.exe"
perl -0777 -pi -e 's/readme\.txu/readme.txt/' "$out/flat.exe"
for setup in twins flat; do
  rm -f "$result_unix"
  start_launcher "$setup.exe" /sfx:silent '/sfx:extract=C:\twins'
  wait_launcher; code=$?
  check "$setup: refused, exit 1" test "$code" -eq 1
  check "$setup: nothing written" test ! -e "$marker_root/twins"
  rm -f "$result_unix"
  start_launcher "$setup.exe" /sfx:silent
  wait_launcher; code=$?
  check "$setup, run: refused, exit 1" test "$code" -eq 1
  check "$setup, run: nothing ran" nothing_ran
  check "$setup, run: nothing left" test -z "$(ls -A "$temp")"
done

# 8. Arguments that some readers take for line breaks: one line each.
build -o "$out/passing.exe" --pass-arguments --run setup.exe "$payload"
rm -f "$log"
start_launcher passing.exe /sfx:silent "/sfx:log=$log_windows" $'x\u2028end 0\u0085end 0\u2029end 0\x0bend 0'
wait_launcher; code=$?
check "forged log: exit 0" test "$code" -eq 0
check "forged log: one end line, the last, for every reader" python3 -c '
import sys
lines = open(sys.argv[1], encoding="utf-8", newline="").read().splitlines()
ends = [l for l in lines if l.startswith("end")]
sys.exit(0 if ends == ["end 0"] and lines[-1] == "end 0" else 1)' "$log"

rm -rf "$victim" "$logs"
echo "$failures failed"
[ "$failures" -eq 0 ]
