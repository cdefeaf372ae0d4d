#!/usr/bin/env bash
# Runs of the real launcher (x86_64) under Wine in surroundings that others
# prepared: files, folders and links planted where it works, a temporary
# folder that is none, a setup program that leaves traps in its own folder,
# two runs at once, another setup put at a starting setup's name, the
# extraction folder renamed while the program runs from it. One table
# of cases; for each, marker files in C:\, the
# Windows folder, the profile and a victim folder, and a snapshot of drive
# C: outside the temporary folder before and after: nothing outside the
# extraction folder may change, nothing that was there may be lost, the run
# works or stops with a box and a non-zero exit code, and nothing it made
# stays behind.
# Usage: run_hostile.sh SFXPACK LAUNCHER RECORDER OUTPUT_DIR SWAP_RUNNER   (DISPLAY, WINEPREFIX and SFX_WINDOW_TEXT set)
set -u
sfxpack=$1 launcher=$2 recorder=$3 out=$4 swap_runner=$5
source "$(dirname "$0")/e2e_common.sh"

windows_unix="$marker_root/windows"
profile_windows=$($wine cmd.exe /c echo %USERPROFILE% 2>/dev/null | tr -d '\r')
profile_unix=$($wine winepath.exe -u "$profile_windows" 2>/dev/null | tr -d '\r')
victim="$marker_root/outside"
mkdir -p "$victim"
echo "victim" >"$victim/victim.txt"
echo "victim notes" >"$victim/notes.txt"
cp "$recorder" "$victim/evil.exe"
echo "marker" >"$marker_root/MARKER_root.txt"
echo "marker" >"$windows_unix/marker.txt"
echo "marker" >"$profile_unix/marker.txt"
markers_whole() {
  grep -qx marker "$marker_root/MARKER_root.txt" && grep -qx marker "$windows_unix/marker.txt" &&
    grep -qx marker "$profile_unix/marker.txt" && grep -qx victim "$victim/victim.txt" &&
    grep -qx "victim notes" "$victim/notes.txt" && [ -f "$windows_unix/win.ini" ]
}
# Drive C: outside the temporary folder: every folder, and every file with
# its size and time (a folder's time changes with what is made and removed
# in it, as in an extraction folder of its own).
snapshot() {
  (cd "$marker_root" && find . -path "./${temp#"${marker_root%/}"/}" -prune -o -type d -printf '%p/\n' -o -printf '%p %y %s %T@\n' | sort)
}
temp_content() { (cd "$temp" && find . -mindepth 1 -printf '%p\n' | sort); }

payload="$out/payload"
mkdir -p "$payload/sub"
cp "$recorder" "$payload/setup.exe"
echo "readme" >"$payload/readme.txt"
echo "notes" >"$payload/sub/notes.txt"
build -o "$out/own.exe" --run setup.exe --args "/x" "$payload"
# What another program would rather have run: "outside" in its parameters
# gives it away.
build -o "$out/other.exe" --run setup.exe --args "/x outside" "$payload"
build -o "$out/shared.exe" --shared-temp --run setup.exe --args "/x" "$payload"
build -o "$out/shared-wait.exe" --shared-temp --run setup.exe --args "/wait=3000" "$payload"
build -o "$out/sneaky.exe" --run setup.exe --args "/sneaky" "$payload"
build -o "$out/shared-mover.exe" --shared-temp --run setup.exe --args "/move-folder" "$payload"
build -o "$out/deep.exe" --run setup.exe --args "/deep" "$payload"
mkdir -p "$out/marker-payload"
cp "$recorder" "$out/marker-payload/setup.exe"
echo "new" >"$out/marker-payload/MARKER.TXT"
build -o "$out/marker.exe" --shared-temp --run setup.exe "$out/marker-payload"
# A trailing dot that the builder refuses, patched into the catalog under a
# placeholder of the same length.
mkdir -p "$out/dot-payload"
cp "$recorder" "$out/dot-payload/setup.exe"
echo "new" >"$out/dot-payload/win_ini_"
build -o "$out/dot.exe" --shared-temp --run setup.exe "$out/dot-payload"
perl -0777 -pi -e 's/win_ini_/win.ini./' "$out/dot.exe"

old_temp=$(reg_value TEMP) old_tmp=$(reg_value TMP)
restore_temp() {
  set_temp "$old_temp"
  [ "$old_tmp" = "$old_temp" ] || $wine reg add 'HKCU\Environment' /v TMP /t REG_EXPAND_SZ /d "$old_tmp" /f >/dev/null 2>&1
}
# Whom the recorder ran as: "here=" of its result, empty when nothing ran.
ran_in() { sed -n 's/^here=//p' "$result_unix" 2>/dev/null; }
in_own_folder() { [[ $(ran_in) == "$1"sfx-*\\ ]]; }

# Each case prepares the surroundings, runs, and checks what is particular
# to it; `expect` says what the run must do: "works" (exit 0, the setup ran
# where it should) or a box title and exit code.
hold_pid=
case_planted_configuration_held() {
  printf '[VOLQ Configuration]\r\nExecutable=..\\..\\..\\outside\\evil.exe\r\n' >"$temp/sfxsetup.ini"
  local held_windows
  held_windows=$($wine winepath.exe -w "$temp/sfxsetup.ini" 2>/dev/null | tr -d '\r')
  (cd "$out" && SFX_RESULT= exec $wine "$recorder" "/hold=$held_windows" /wait=8000 </dev/null >>"$out/wine.log" 2>&1) &
  hold_pid=$!
  sleep 2
  setup=own.exe expect=works where=own
}
case_planted_configuration_folder() { mkdir "$temp/sfxsetup.ini"; setup=own.exe expect=works where=own; }
case_planted_list_folder() { mkdir "$temp/\$d\$e\$l\$.lst"; setup=shared.exe expect=works where=own; }
case_link_at_entry_folder() { ln -s "$victim" "$temp/sub"; setup=shared.exe expect="Anwendungsfehler:1"; }
case_link_at_entry_file() { ln -s "$victim/victim.txt" "$temp/readme.txt"; setup=shared.exe expect="Setup stopped:29"; }
case_setup_leaves_a_fullwidth_folder() { setup=sneaky.exe expect=works where=own; }
case_setup_leaves_a_259_character_path() { setup=deep.exe expect=works where=own; }
case_temp_is_windows_existing_name() { set_temp 'C:\windows'; setup=marker.exe expect=works where=windows; }
case_temp_is_windows_trailing_dot() { set_temp 'C:\windows'; setup=dot.exe expect="Anwendungsfehler:1"; }
# Another program renames a setup that has just started (as one elevated
# from a downloads folder that the user's programs can write to) and puts
# another setup at its name: the launcher reads only the file it runs from.
case_setup_swapped_while_starting() {
  cp "$out/own.exe" "$out/swapped.exe"
  rm -f "$out/swapped.exe.moved"
  setup=swapped.exe swap=other.exe expect="Archive read error:1392"
}
# The program starts and runs from the extraction folder by its path: while
# it runs, another program tries to rename that folder away (and could then
# put another in its place). A folder of its own is the program's current
# folder as well, which Wine holds too; a shared one is not.
case_temporary_folder_moved_while_the_program_runs() { setup=shared-mover.exe expect=works where=temp moves=1 stays=./sub; }
# The first run shares the temporary folder, where the folders it made stay
# (only files are deleted there).
case_two_runs_one_second_apart() { setup=shared-wait.exe expect=works where=temp second=1 stays=./sub; }

for name in planted_configuration_held planted_configuration_folder planted_list_folder link_at_entry_folder \
  link_at_entry_file setup_leaves_a_fullwidth_folder setup_leaves_a_259_character_path \
  temp_is_windows_existing_name temp_is_windows_trailing_dot setup_swapped_while_starting \
  temporary_folder_moved_while_the_program_runs two_runs_one_second_apart; do
  rm -f "$result_unix" "$out/second.txt"
  temp_before=$(temp_content)
  before=$(snapshot)
  setup= expect= where= second= hold_pid= stays= swap= moves=
  "case_$name"
  planted=$(comm -13 <(echo "$temp_before") <(temp_content))
  if [ -n "$swap" ]; then start_launcher "$swap_runner" "$setup" "$swap"; else start_launcher "$setup"; fi
  first_pid=$launcher_pid
  if [ -n "$second" ]; then
    sleep 1
    second_windows=$($wine winepath.exe -w "$out/second.txt" 2>/dev/null | tr -d '\r')
    (cd "$out" && SFX_RESULT=$second_windows exec $wine "$setup" </dev/null >>"$out/wine.log" 2>&1) &
    second_pid=$!
  fi
  if [ "$expect" = works ]; then
    launcher_pid=$first_pid; wait_launcher; code=$?
    check "$name: exit 0" test "$code" -eq 0
    case $where in
      own) check "$name: the setup ran in a folder of its own ($(ran_in))" in_own_folder "$temp_windows" ;;
      temp) check "$name: the first run in the temporary folder ($(ran_in))" test "$(ran_in)" = "$temp_windows" ;;
      windows) check "$name: the setup ran in a folder of its own in C:\\windows ($(ran_in))" in_own_folder 'C:\windows\' ;;
    esac
    [ -z "$moves" ] || check "$name: the folder could not be renamed while the program ran" grep -qx "moved=no" "$result_unix"
  else
    title=${expect%%:*} expected_code=${expect##*:}
    expect_box "$title" "$name"
    wait_launcher; code=$?
    # Wine passes on the low byte of an exit code.
    check "$name: exit $expected_code" test "$code" -eq $((expected_code & 255))
    check "$name: nothing ran" test ! -e "$result_unix"
  fi
  if [ -n "$second" ]; then
    launcher_pid=$second_pid; wait_launcher; code=$?
    check "$name: the second run exits 0" test "$code" -eq 0
    check "$name: the second run in a folder of its own" \
      bash -c "[[ \$(sed -n 's/^here=//p' '$out/second.txt') == '$temp_windows'sfx-* ]]"
  fi
  [ -n "$hold_pid" ] && wait "$hold_pid"
  restore_temp
  check "$name: the evil program never ran" bash -c "! grep -q 'outside' '$result_unix' 2>/dev/null"
  check "$name: every marker whole" markers_whole
  after=$(snapshot)
  check "$name: nothing changed on drive C: outside the temporary folder" test "$before" = "$after"
  [ "$before" = "$after" ] || diff <(echo "$before") <(echo "$after") | head -10
  # What was planted goes, and what stays by design; then the temporary
  # folder must be as before.
  for path in $planted $stays; do rm -rf "${temp:?}/$path"; done
  check "$name: nothing left in the temporary folder" test "$(temp_content)" = "$temp_before"
  [ "$(temp_content)" = "$temp_before" ] || comm -3 <(echo "$temp_before") <(temp_content) | head -10
done

rm -rf "$victim" "$marker_root/MARKER_root.txt" "$windows_unix/marker.txt" "$profile_unix/marker.txt"
echo "$failures failed"
[ "$failures" -eq 0 ]
