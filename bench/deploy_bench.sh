#!/usr/bin/env bash
# An unattended deployment measured under Wine, ours beside a peer's: the
# same payload (655 files of Wine's own DLLs, each cut to at most 140,000
# bytes, about 82 MB, in folders by first letter), the same work (unpack
# everything into the temporary folder, run a tiny program, delete it all),
# by a setup of ours (the x86_64 launcher) and by an NSIS installer (zlib,
# 64-bit), each with its window and silent (/sfx:silent and /S), in
# alternating rounds. Prints each median of the wall times and the two
# ratios that matter beside their targets: a silent run of ours against the
# peer's silent run (at most 1), and our window's cost over our silent run
# (at most 1.25).
#
# Usage: bench/deploy_bench.sh [ROUNDS [LAUNCHER]]
#   ROUNDS    default 10
#   LAUNCHER  the x86_64 launcher to measure, default build/bin/launcher-x86_64.exe
# Needs ./build.sh and makensis.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-10}
stub=$(realpath "${2:-build/bin/launcher-x86_64.exe}")
work=$PWD/build/deploy-bench
command -v makensis >/dev/null || { echo "deploy_bench.sh: makensis is missing (bash tools/bootstrap.sh)" >&2; exit 1; }
[ -x build/bin/sfxpack ] || { echo "deploy_bench.sh: build/bin/sfxpack is missing: run ./build.sh" >&2; exit 1; }

rm -rf "$work" && mkdir -p "$work/payload"
source_dlls=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows
for file in $(ls "$source_dlls" | sort | head -655); do
  mkdir -p "$work/payload/${file:0:1}"
  head -c 140000 "$source_dlls/$file" >"$work/payload/${file:0:1}/$file"
done
printf 'int main(void) { return 0; }\n' >"$work/tiny.c"
x86_64-w64-mingw32-gcc -O2 -s -mwindows -o "$work/payload/tiny.exe" "$work/tiny.c"
echo "payload: $(find "$work/payload" -type f | wc -l) files, $(du -sb "$work/payload" | cut -f1) bytes"

build/bin/sfxpack build --quiet -o "$work/ours.exe" --run tiny.exe --stub "$stub" "$work/payload"
cat >"$work/peer.nsi" <<'EOF'
Target amd64-unicode
SetCompressor zlib
OutFile "peer.exe"
RequestExecutionLevel user
AutoCloseWindow true
Page instfiles
Section
  SetOutPath "$TEMP\peer-bench"
  File /r "payload\*"
  ExecWait '"$TEMP\peer-bench\tiny.exe"'
  SetOutPath "$TEMP"
  RMDir /r "$TEMP\peer-bench"
SectionEnd
EOF
(cd "$work" && makensis -V1 peer.nsi)
echo "setups: ours $(stat -c %s "$work/ours.exe") bytes, peer $(stat -c %s "$work/peer.exe") bytes"

export WINEPREFIX=$work/prefix WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -e
  work=$1 rounds=$2
  wine=/usr/lib/wine/wine64
  $wine wineboot -i >/dev/null 2>&1
  # With no window manager on the display, Wine waits two seconds for one
  # each time a managed window goes away ("wait_for_withdrawn_state ... wait
  # timed out"): a cost of the test display that no desktop charges, paid
  # once by every run with a window, ours and the peer'"'"'s alike. Both run
  # with Wine'"'"'s windows unmanaged.
  $wine reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f >/dev/null 2>&1
  temp=$($wine winepath.exe -u "$($wine cmd.exe /c echo %TEMP% 2>/dev/null | tr -d "\r")" 2>/dev/null | tr -d "\r")
  # One run: its wall time in seconds; nothing may stay behind.
  timed() {
    local start end
    start=$(date +%s.%N)
    (cd "$work" && $wine "$@" >/dev/null 2>&1)
    end=$(date +%s.%N)
    if ls -d "$temp"/sfx-* "$temp/peer-bench" >/dev/null 2>&1; then echo "deploy_bench.sh: $* left files in $temp" >&2; exit 1; fi
    awk -v a="$end" -v b="$start" "BEGIN { printf \"%.3f\", a - b }"
  }
  for ((round = 1; round <= rounds; ++round)); do
    echo "ours-window $(timed ours.exe)"
    echo "peer-window $(timed peer.exe)"
    echo "ours-silent $(timed ours.exe /sfx:silent)"
    echo "peer-silent $(timed peer.exe /S)"
  done >"$work/times"
  /usr/lib/wine/wineserver -k
' bash "$work" "$rounds"

median() { grep "^$1 " "$work/times" | cut -d' ' -f2 | sort -n | awk '{v[NR] = $1} END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ours_window=$(median ours-window) peer_window=$(median peer-window)
ours_silent=$(median ours-silent) peer_silent=$(median peer-silent)
echo "medians of $rounds rounds: ours ${ours_window} s with its window, ${ours_silent} s silent;" \
     "peer ${peer_window} s with its window, ${peer_silent} s silent"
awk -v os="$ours_silent" -v ps="$peer_silent" -v ow="$ours_window" -v pw="$peer_window" 'BEGIN {
  printf "silent, ours against the peer: %.2f (target at most 1.00)\n", os / ps
  printf "our window over our silent run: %.2f (target at most 1.25)\n", ow / os
  printf "with windows, ours against the peer: %.2f\n", ow / pw
}'
