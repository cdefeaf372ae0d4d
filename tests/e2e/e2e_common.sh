# Shared by the end-to-end scripts: the Wine paths, starting a launcher and
# waiting for it, finding and answering its windows, building setups.
# Expects sfxpack, launcher and out set, DISPLAY and WINEPREFIX exported,
# and SFX_WINDOW_TEXT naming window_text.exe, which reads a window's texts.
wine=/usr/lib/wine/wine64
window_text=$SFX_WINDOW_TEXT
export WINEDEBUG=-all
rm -rf "$out" && mkdir -p "$out"
source "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"

temp_windows=$($wine cmd.exe /c echo %TEMP% 2>/dev/null | tr -d '\r')\\
temp=$($wine winepath.exe -u "$temp_windows" 2>/dev/null | tr -d '\r')
temp=${temp%/}
# Each script starts from an empty temporary folder: a delete list that an
# earlier run left there would send a shared run to a folder of its own.
case $temp in "$WINEPREFIX"/*/Temp) rm -rf "${temp:?}"/* ;; esac
result_unix="$out/result.txt"
export SFX_RESULT=$($wine winepath.exe -w "$result_unix" 2>/dev/null | tr -d '\r')
echo "Wine's temporary folder: $temp_windows ($temp)"

# Starts a setup in the background; `wait_launcher` gives its exit code.
# Wine's output goes to a file, so no service it starts holds our output.
start_launcher() { (cd "$out" && exec $wine "$@" </dev/null >>"$out/wine.log" 2>&1) & launcher_pid=$!; }
wait_launcher() {
  for _ in $(seq 1 300); do
    kill -0 "$launcher_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$launcher_pid" 2>/dev/null; then
    echo "timed out; windows shown:"
    xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | while read -r title; do
      echo "  [$title] $($wine "$window_text" "$title" all 2>/dev/null | tr -d '\r' | tr '\n' '|')"
    done
    kill "$launcher_pid"
    return 124
  fi
  wait "$launcher_pid"
}
# Waits for a window with this exact title; prints its id.
find_window() {
  for _ in $(seq 1 100); do
    local id
    id=$(xdotool search --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
# Copies a setup with one byte of its compressed data changed, keeping its
# size: the first from 2000 bytes past the stub on that `sfxpack test`
# finds. Fails when none of 41 is.
flip_a_byte() {  # setup, copy
  local stub_size at value
  stub_size=$(stat -c %s "$launcher")
  for at in $(seq $((stub_size + 2000)) $((stub_size + 2040))); do
    cp "$1" "$2"
    value=$(od -An -tu1 -j"$at" -N1 "$2")
    printf "\\x$(printf %02x $(((value + 1) % 256)))" | dd of="$2" bs=1 seek="$at" conv=notrunc 2>/dev/null
    "$sfxpack" test "$2" 2>/dev/null | grep -q "content differs" && return 0
  done
  return 1
}
build_flags=()
build() { "$sfxpack" build --quiet --stub "$launcher" ${build_flags[@]+"${build_flags[@]}"} "$@" >/dev/null; }
# TEMP and TMP of Wine's user, which a started launcher takes.
reg_value() { $wine reg query 'HKCU\Environment' /v "$1" 2>/dev/null | tr -d '\r' | awk -v k="$1" '$1 == k { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'; }
set_temp() { for v in TEMP TMP; do $wine reg add 'HKCU\Environment' /v $v /t REG_EXPAND_SZ /d "$1" /f >/dev/null 2>&1; done; }
marker_root="$($wine winepath.exe -u 'C:\' 2>/dev/null | tr -d '\r')"
# Waits for the progress window, takes an optional screenshot, then clicks
# its Cancel button.
cancel_progress() {  # [screenshot]
  progress=$(find_window "Varimo Setup")
  [ -n "$progress" ] || return 1
  sleep 0.5
  [ -n "${1:-}" ] && import -window root "$1"
  eval "$(xdotool getwindowgeometry --shell "$progress")"
  xdotool mousemove --window "$progress" $((WIDTH / 2)) $((HEIGHT * 82 / 100)) click 1
}
# Checks that a message box with this title appears and clicks its OK
# button; a third argument names a screenshot to take first.
expect_box() {  # title, what, [screenshot]
  local box
  box=$(find_window "$1")
  check "$2: the box \"$1\" appears" test -n "$box"
  [ -n "$box" ] || return
  [ -n "${3:-}" ] && import -window root "$3"
  answer "$box" ok
}
# Answers a message box until it is gone (a key sent before the window takes
# the focus is lost): with a key, or with a click on the OK button of a
# one-button box, bottom centre, which needs no focus. A key that did not
# answer is sent again after a click on the box's top edge, which activates
# the box as a user's click would.
answer() {  # window id, key or "ok"
  for attempt in 1 2 3 4 5; do
    eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)"
    if [ "$2" = ok ]; then
      xdotool mousemove --window "$1" $((WIDTH / 2)) $((HEIGHT - 21)) click 1 2>/dev/null
    else
      [ "$attempt" -gt 1 ] && xdotool mousemove --window "$1" $((WIDTH / 2)) 4 click 1 2>/dev/null
      xdotool windowfocus --sync "$1" key "$2" 2>/dev/null
    fi
    for _ in $(seq 1 20); do
      xdotool getwindowname "$1" >/dev/null 2>&1 || return 0
      sleep 0.1
    done
  done
}
