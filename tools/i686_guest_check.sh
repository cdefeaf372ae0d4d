#!/usr/bin/env bash
# Runs the shipped i686 launcher under 32-bit Wine, which this machine's
# kernel cannot start: in a qemu guest with a Debian 12 i386 system on
# Debian's amd64 kernel (which runs 32-bit programs). The same setups, made
# once with each launcher, run there with the i686 one and here with the
# x86_64 one, through tests/e2e/launcher_cases.sh, and both must give the
# same results: a folder of its own where the setup program leaves a
# 259-character path, which must go whole; a 15 MB DLL and payloads that
# drive the decoder's rebuilds and its runs of equal weights, unpacked
# bit-exact (checksums on), the setup program run with its arguments and its
# exit code passed on; a stored name at the longest path that the temporary
# folder leaves room for; a device name, which must end in the failure
# report having written nothing; a damaged file with checksums (the stop box
# and its exit code); a Cancel; and a run whose progress stands at 53 of 100
# while the overwrite question waits, where the 80-bit percentage shows 52.
# Screenshots of the progress window, the stop box and the overwrite
# question land in build/i686-guest/shots (from the guest) and
# build/i686-guest/host-shots.
#
# Part of ./test.sh. The guest is built once per machine (about ten minutes,
# emulated) and kept outside the clone (below); a run takes about four
# minutes. Needs root and Debian's package archive; run ./build.sh first.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
work=$root/build/i686-guest
mkdir -p "$work"

packages=(qemu-system-x86 debootstrap linux-image-amd64 initramfs-tools e2fsprogs util-linux)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  { apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; } ||
    { echo "i686 check: cannot install ${missing[*]} (needs root and Debian's package archive)"; exit 1; }
fi
kernel=$(ls /boot/vmlinuz-*-amd64 2>/dev/null | sort -V | tail -1)
[ -n "$kernel" ] || { echo "i686 check: no amd64 kernel in /boot to boot the guest with"; exit 1; }
initrd=/boot/initrd.img-${kernel#/boot/vmlinuz-}

# One guest per machine, outside any clone, under a key made from the
# script that builds it. A machine builds one at a time, and runs one at a
# time: a run holds the lock until it ends.
cache=${SFX_GUEST_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/sfx-i686-guest}
key=$(sha256sum tools/i686_guest_image.sh | cut -c1-16)
mkdir -p "$cache"
exec 9>"$cache/lock"
flock 9
if [ ! -e "$cache/$key/base.img" ]; then
  echo "i686 check: building the guest in $cache/$key (about ten minutes)"
  find "$cache" -mindepth 1 -maxdepth 1 -type d ! -name "$key" -exec rm -rf {} +
  bash tools/i686_guest_image.sh "$cache/$key" || { echo "i686 check: the guest could not be built"; exit 1; }
fi

# The setups, made as a packager would, once with each launcher, each with a
# recording setup program and a window reader built for its processor.
files=$work/files
rm -rf "$files"
# Pseudo-random bytes, the same for the same seed; a shorter length gives
# the start of a longer one.
random_bytes() {  # seed, length
  # openssl ends on the closed pipe.
  { openssl enc -aes-128-ctr -nosalt -K "$(printf '%032x' "$1")" -iv 00000000000000000000000000000000 \
      </dev/zero 2>/dev/null || true; } | head -c "$2"
}
data_start() { build/bin/sfxpack list "$1" | sed -n 's/.*data at \([0-9]*\)).*/\1/p'; }
# A setup's compressed sizes: the configuration entry's, then each file's in
# catalog order, the order in which the launcher extracts them.
packed_sizes() {
  build/bin/sfxpack list "$1" | awk -v total=$(($(stat -c %s "$1") - $(data_start "$1"))) '
    / sfxsetup\.ini$/ { next }
    $6 ~ /^[0-9][0-9]:/ && $2 ~ /^[0-9]+$/ { sizes = sizes " " $2; sum += $2 }
    END { print total - sum sizes }'
}
# percent.exe holds a.bin, b.txt, c.bin and the setup program, in that
# order, and asks before it replaces b.txt. The launcher has read the
# configuration entry and all of a.bin when it asks, so their compressed
# sizes are made 53 of 100 of the whole: a.bin's length moves them to a
# multiple of 53, c.bin's length the whole to the rest.
make_percent_setup() {  # stub, folder, setup
  local a=250000 c=1000 round config pa pb pc ps read rest
  for round in $(seq 1 40); do
    random_bytes 1 $a >"$2/a.bin"
    random_bytes 2 $c >"$2/c.bin"
    build/bin/sfxpack build --quiet -o "$3" --shared-temp --ask-overwrite --no-checksums --run setup.exe \
      --stub "$1" "$2"
    read -r config pa pb pc ps <<<"$(packed_sizes "$3")"
    read=$((config + pa))
    if [ $((read % 53)) -ne 0 ]; then a=$((a + 53 - read % 53)); continue; fi
    rest=$((read / 53 * 47 - pb - ps))
    if [ "$rest" -le 0 ]; then a=$((a + 53 * 1000)); continue; fi
    [ "$pc" -eq "$rest" ] && return 0
    c=$((c + rest - pc))
  done
  echo "i686 check: the compressed sizes of percent.exe do not come to 53 of 100"
  return 1
}
for arch in i686 x86_64; do
  stub=build/bin/launcher-$arch.exe setups=$files/$arch compiler=$arch-w64-mingw32-g++-posix
  source=$files/sources-$arch
  mkdir -p "$setups/Łódź" "$source"/{payload/sub,own/sub,names,hostile,damaged,big,percent,batch,scripts/日本語}
  recorder=$source/setup.exe
  $compiler -O2 -static -o "$recorder" tests/e2e/setup_recorder.cpp
  $compiler -O2 -static -municode -o "$setups/window_text.exe" tests/e2e/window_text.cpp
  $compiler -O2 -static -municode -o "$setups/swap_runner.exe" tests/e2e/swap_runner.cpp
  cp tests/e2e/launcher_cases.sh "$setups/"

  cp "$recorder" "$source/payload/"
  cp /usr/lib/x86_64-linux-gnu/wine/x86_64-windows/shell32.dll "$source/payload/big.dll"
  echo "notes" >"$source/payload/sub/notes.txt"
  random_bytes 3 1000000 >"$source/payload/random.bin"                      # weights that stay equal
  perl -e 'print "a" x 3000000, "ab" x 500000' >"$source/payload/runs.bin"  # the model rebuilt again and again
  build/bin/sfxpack build --quiet -o "$setups/ok.exe" --shared-temp --run setup.exe \
    --args "/q <TD>x /exit=7 /tree" --exit-code --stub "$stub" "$source/payload"

  cp "$recorder" "$source/own/"
  echo "notes" >"$source/own/sub/notes.txt"
  build/bin/sfxpack build --quiet -o "$setups/own.exe" --run setup.exe --args "/deep" --stub "$stub" "$source/own"

  # C:\users\root\Temp\ and a folder of its own leave 227 characters.
  cp "$recorder" "$source/names/"
  long=$source/names/$(printf 'd%.0s' $(seq 1 200))
  mkdir -p "$long"
  echo "deep" >"$long/$(printf 'f%.0s' $(seq 1 26))"
  build/bin/sfxpack build --quiet -o "$setups/names.exe" --run setup.exe --args "/tree" --stub "$stub" \
    "$source/names" 2>/dev/null

  # Names in four scripts, the program's too, with arguments in them; the
  # setup itself in a folder whose name Windows-1252 can't hold.
  cp "$recorder" "$source/scripts/Установка.exe"
  for name in 日本語/説明.txt Ελληνικά.txt Übersicht.txt Привет.txt; do echo "$name" >"$source/scripts/$name"; done
  build/bin/sfxpack build --quiet -o "$setups/Łódź/scripts.exe" --run Установка.exe --args "/tree Κείμενο 日本" \
    --stub "$stub" "$source/scripts"

  cp "$recorder" "$source/hostile/"
  echo "x" >"$source/hostile/good.txt"
  echo "x" >"$source/hostile/nulx.txt"
  build/bin/sfxpack build --quiet -o "$setups/hostile.exe" --run setup.exe --stub "$stub" "$source/hostile"
  perl -0777 -pi -e 's/nulx\.txt/nul .txt/' "$setups/hostile.exe"  # the builder refuses it; a hostile archive need not

  # One byte of a file's compressed bytes changed, keeping the size: the
  # first that sfxpack test finds.
  cp "$recorder" "$source/damaged/"
  random_bytes 4 300000 >"$source/damaged/data.bin"
  build/bin/sfxpack build --quiet -o "$source/damaged.exe" --run setup.exe --exit-code --stub "$stub" "$source/damaged"
  start=$(data_start "$source/damaged.exe")
  for at in $(seq $((start + 150000)) $((start + 150040))); do
    cp "$source/damaged.exe" "$setups/damaged.exe"
    perl -e 'open my $f, "+<", $ARGV[0] or die; seek $f, $ARGV[1], 0; read $f, my $b, 1;
             seek $f, $ARGV[1], 0; print $f chr(ord($b) ^ 0x55)' "$setups/damaged.exe" "$at"
    build/bin/sfxpack test "$setups/damaged.exe" 2>/dev/null | grep -q "content differs" && break
  done

  cp "$recorder" "$source/big/"
  random_bytes 5 60000000 >"$source/big/big.bin"
  build/bin/sfxpack build --quiet -o "$setups/cancel.exe" --fast --run setup.exe --exit-code --stub "$stub" \
    "$source/big"

  printf '@echo off\r\necho [%%1] [%%2]>C:\\args.txt\r\nexit /b 7\r\n' >"$source/batch/install.cmd"
  build/bin/sfxpack build --quiet -o "$setups/batch.exe" --exit-code --pass-arguments --run install.cmd --stub "$stub" \
    "$source/batch"

  cp "$recorder" "$source/percent/"
  echo "new" >"$source/percent/b.txt"
  make_percent_setup "$stub" "$source/percent" "$setups/percent.exe"
done

# Wine reads Unix paths and command lines in the locale's character set:
# UTF-8 here and in the guest, so that a setup in a folder named in any
# script can be started at all.
printf '%s\n' '#!/bin/sh' \
  'export PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root WINEPREFIX=/root/wp WINEDEBUG=-all LANG=C.UTF-8' \
  'mount -t proc proc /proc; mount -t sysfs sys /sys' \
  'mkdir -p /dev/pts /dev/shm; mount -t devpts devpts /dev/pts; mount -t tmpfs tmpfs /dev/shm; mount -t tmpfs tmpfs /run' \
  'cd /checks' \
  'xvfb-run -a -s "-screen 0 1024x768x24" sh -c "wine wineboot -i >/dev/null 2>&1; sh launcher_cases.sh wine /checks/shots >/checks/results.txt; wineserver -w"' \
  'sync' \
  'echo o >/proc/sysrq-trigger' >"$files/i686/check.sh"
chmod +x "$files/i686/check.sh"

# The guest's own disk is never written: its writes go to a snapshot that
# ends with the run. The checks come on a second disk, without a journal, so
# that what the guest wrote there can be read after it has powered off: the
# screenshots and the results. The results go there, not to the console,
# where the kernel's messages may land in the middle of a line.
rm -f "$work/checks.img"
mke2fs -q -t ext2 -d "$files/i686" "$work/checks.img" 512M
timeout 3600 qemu-system-x86_64 -m 2048 -smp 1 -kernel "$kernel" -initrd "$initrd" \
  -append "root=/dev/vda rw console=ttyS0,115200 init=/run-checks panic=1" \
  -drive "file=$cache/$key/base.img,format=raw,if=virtio,snapshot=on" \
  -drive "file=$work/checks.img,format=raw,if=virtio" \
  -display none -no-reboot -monitor none -serial "file:$work/check.log"
rm -rf "$work/shots" "$work/results.txt"
debugfs -R "rdump /shots $work" "$work/checks.img" >/dev/null 2>&1 || true
debugfs -R "dump /results.txt $work/results.txt" "$work/checks.img" >/dev/null 2>&1 || true
rm -f "$work/checks.img"
touch "$work/results.txt"
[ -s "$work/results.txt" ] || { echo "the guest wrote no results; the end of its console:"; tail -20 "$work/check.log"; }

# The same cases with the x86_64 launcher, here.
rm -rf "$work/host-prefix" "$work/host-shots"
mkdir -p "$work/host-prefix"
(cd "$files/x86_64" && WINEPREFIX=$work/host-prefix WINEDEBUG=-all LANG=C.UTF-8 xvfb-run -a -s "-screen 0 1024x768x24" \
  sh -c '/usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
         sh launcher_cases.sh /usr/lib/wine/wine64 "$0"
         /usr/lib/wine/wineserver -k' "$work/host-shots" >"$work/host.log" 2>&1) || true

for shot in "$work"/shots/*.xwd "$work"/host-shots/*.xwd; do
  [ -e "$shot" ] && convert "xwd:$shot" "${shot%.xwd}.png" && rm "$shot"
done

# Own folders have random names, each launcher has its own setup program,
# and the setups lie in another folder in the guest.
normalise() {
  grep -a "^RESULT" | tr -d '\r' |
    sed -E 's/sfx-[0-9A-F]{8}/sfx-N/g; s/^(RESULT [a-z]+ recorder tree=(setup|Установка)\.exe) .*/\1/
            s/^(RESULT [a-z]+ recorder cwd=Z:\\).*/\1.../' | sort
}
results=$(normalise <"$work/results.txt")
host_results=$(normalise <"$work/host.log")

failures=0
expect() {  # name, fixed text that a result line must hold
  if grep -qF -- "$2" <<<"$results"; then echo "ok: $1"; else echo "FAILED: $1 (no \"$2\")"; failures=$((failures + 1)); fi
}
expect "a setup in a folder of its own (a 259-character path in it) runs and goes whole" "RESULT own exit=0"
expect "the setup runs and its exit code is passed on" "RESULT ok exit=7"
expect "its arguments with <TD> expanded" \
  'RESULT ok recorder command=C:\users\root\Temp\setup.exe /q C:\users\root\Temp\x /exit=7 /tree'
expect "the 15 MB DLL unpacked (checksums on)" "RESULT ok recorder tree=big.dll $(stat -c %s "$files/sources-i686/payload/big.dll") "
expect "the payload of equal weights unpacked" "RESULT ok recorder tree=random.bin 1000000 "
expect "the payload that rebuilds the model unpacked" "RESULT ok recorder tree=runs.bin 4000000 "
expect "a stored name at the longest path the folder leaves room for" "RESULT names recorder tree=ddddd"
expect "a setup in a folder named beyond Windows-1252 runs" "RESULT scripts exit=0"
expect "the program named in Cyrillic starts with its arguments" 'RESULT scripts recorder command=C:\users\root\Temp\sfx-N\Установка.exe /tree Κείμενο 日本'
for name in '日本語\説明.txt' Ελληνικά.txt Übersicht.txt Привет.txt; do
  expect "$name unpacked as itself" "RESULT scripts recorder tree=$name "
done
expect "a device name ends in the failure report" "RESULT hostile box Anwendungsfehler"
expect "the failure report's exit code" "RESULT hostile exit=1"
expect "a damaged file stops the run with its box" "RESULT damaged box Setup stopped"
expect "a damaged file: exit 23" "RESULT damaged exit=23"
expect "the progress window takes a Cancel" "RESULT cancel clicked Cancel"
expect "a setup swapped for another while it starts: the other is refused" "RESULT swapped box Archive read error"
expect "a swapped setup: exit 1392 (112 in 8 bits)" "RESULT swapped exit=112"
expect "a cancel: exit 1223 (199 in 8 bits)" "RESULT cancel exit=199"
expect "at 53 of 100 the progress shows 52" "RESULT percent percent 52"
expect "No keeps the file there" "RESULT percent kept old"
expect "silent: the program's exit code" "RESULT silent exit=7"
expect "silent: the log tells the run's end" "RESULT silent logged 1 end"
expect "silent: each file written logged" "RESULT silent logged 5 file"
expect "a damaged file, silent: exit 23" "RESULT damaged-silent exit=23"
expect "extract only: exit 0" "RESULT extract exit=0"
for name in big.dll random.bin runs.bin sub/notes.txt; do
  expect "extract only: $name bit for bit" "RESULT extract file $(md5sum <"$files/sources-i686/payload/$name" | cut -d' ' -f1) $name"
done
expect "extract only over an earlier version, a damaged file: exit 23" "RESULT keep exit=23"
expect "  the earlier version back whole" "RESULT keep file $(echo "old data" | md5sum | cut -d' ' -f1) data.bin"
expect "  the user's own file whole" "RESULT keep file $(echo mine | md5sum | cut -d' ' -f1) mine.txt"
expect "a batch program: its exit code" "RESULT batch exit=7"
expect "  its arguments as passed" 'RESULT batch args ["a b"] ["c,d"]'
expect "a batch program given a command in an argument: refused with 87" "RESULT batch-hostile exit=87"
expect "the guest finished" "RESULT end"
windows=$(grep "^RESULT [a-z-]* window" <<<"$results" || true)
if [ -n "$windows" ]; then
  echo "FAILED: windows of silent runs:"; echo "$windows"; failures=$((failures + 1))
else
  echo "ok: no window in the silent runs"
fi
ran=$(grep -E "^RESULT (damaged-silent|extract|swapped|keep|batch-hostile) recorder" <<<"$results" || true)
if [ -n "$ran" ]; then
  echo "FAILED: a program ran:"; echo "$ran"; failures=$((failures + 1))
else
  echo "ok: the damaged setups, the extract-only run, the swapped setup and the refused batch ran nothing"
fi
left=$(grep "^RESULT [a-z-]* left" <<<"$results" | grep -vx "RESULT percent left b.txt" || true)
if [ -n "$left" ]; then
  echo "FAILED: files left in the temporary folder:"; echo "$left"; failures=$((failures + 1))
else
  echo "ok: nothing left in the temporary folder"
fi
if [ "$results" = "$host_results" ]; then
  echo "ok: the x86_64 launcher gives the same $(wc -l <<<"$results") results"
else
  echo "FAILED: the x86_64 launcher gives other results (< i686, > x86_64):"
  diff <(echo "$results") <(echo "$host_results") | grep '^[<>]' | head -20
  failures=$((failures + 1))
fi
# Painted, a box is light: the stop box in the middle of the screen, the
# question (a capture of its own window) throughout.
painted() {  # file, [crop]
  [ -s "$1" ] && awk -v m="$(convert "$1" ${2:+-crop "$2"} -format '%[fx:mean]' info:)" 'BEGIN { exit !(m > 0.5) }'
}
if [ -s "$work/shots/progress.png" ]; then echo "ok: screenshot $work/shots/progress.png"
else echo "FAILED: no screenshot of the progress window from the guest"; failures=$((failures + 1)); fi
for shots in shots host-shots; do
  for shot in "box:the stop box:300x80+362+352" "question:the overwrite question:"; do
    IFS=: read -r name what crop <<<"$shot"
    if painted "$work/$shots/$name.png" "$crop"; then echo "ok: $what is painted ($work/$shots/$name.png)"
    else echo "FAILED: $what is not painted ($work/$shots/$name.png)"; failures=$((failures + 1)); fi
  done
done
echo "$failures failed"
[ "$failures" -eq 0 ]
