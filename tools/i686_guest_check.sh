#!/usr/bin/env bash
# Runs the shipped i686 launcher under 32-bit Wine, which this machine's
# kernel cannot start: in a qemu guest with a Debian 12 i386 system on
# Debian's amd64 kernel (which runs 32-bit programs). Three setups made with
# build/bin/launcher-i686.exe: one in a folder of its own, whose setup
# program leaves a 259-character path there, which must go whole; one in
# the shared temporary folder that must unpack a 15 MB DLL bit-exact
# (checksums on), run the recording setup program with its arguments, pass
# on its exit code and clean up; one with a device name, which must end in
# the failure report having written nothing.
#
# Not part of ./test.sh: the first run builds the guest in build/i686-guest
# (about ten minutes, emulated), later runs take about two minutes. Needs
# root and Debian's package archive; run ./build.sh first.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
guest=$root/build/i686-guest
mkdir -p "$guest"

packages=(qemu-system-x86 debootstrap linux-image-amd64 initramfs-tools e2fsprogs)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
kernel=$(ls /boot/vmlinuz-*-amd64 | sort -V | tail -1)
initrd=/boot/initrd.img-${kernel#/boot/vmlinuz-}

# Boots `image` with `init` as the first process; the console goes to `log`.
# The guest powers itself off; a panic ends qemu too.
boot() {
  local image=$1 init=$2 log=$3
  timeout 3600 qemu-system-x86_64 -m 2048 -smp 1 -kernel "$kernel" -initrd "$initrd" \
    -append "root=/dev/vda rw console=ttyS0,115200 init=$init panic=1" \
    -drive "file=$image,format=raw,if=virtio" -display none -no-reboot -monitor none -serial "file:$log"
}

if [ ! -e "$guest/base.img" ]; then
  echo "i686 check: building the guest (about ten minutes)"
  rm -rf "$guest/root"
  # The packages' scripts are 32-bit programs: they run at the guest's
  # first boot.
  debootstrap --arch=i386 --foreign --variant=minbase --include=wine,wine32,xvfb,xauth,xdotool,procps \
    bookworm "$guest/root" http://deb.debian.org/debian >"$guest/debootstrap.log"
  cat >"$guest/root/second-stage.sh" <<'EOF'
#!/bin/sh
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
/debootstrap/debootstrap --second-stage >/second-stage.log 2>&1 && echo "SECOND STAGE DONE"
mount -t proc proc /proc
sync
echo o >/proc/sysrq-trigger
EOF
  chmod +x "$guest/root/second-stage.sh"
  mke2fs -q -t ext4 -d "$guest/root" "$guest/building.img" 6G
  boot "$guest/building.img" /second-stage.sh "$guest/second-stage.log"
  grep -q "SECOND STAGE DONE" "$guest/second-stage.log" || { echo "i686 check: the guest's second stage failed"; exit 1; }
  mv "$guest/building.img" "$guest/base.img"
  rm -rf "$guest/root"
fi

# The setups, made as a packager would.
files=$guest/files
rm -rf "$files" && mkdir -p "$files/payload/sub" "$files/hostile"
i686-w64-mingw32-g++-posix -O2 -static -o "$files/payload/setup.exe" tests/e2e/setup_recorder.cpp
cp /usr/lib/x86_64-linux-gnu/wine/x86_64-windows/shell32.dll "$files/payload/big.dll"
echo "notes" >"$files/payload/sub/notes.txt"
build/bin/sfxpack build --quiet -o "$files/ok.exe" --shared-temp --run setup.exe --args "/q <TD>x /exit=7" --exit-code \
  --stub build/bin/launcher-i686.exe "$files/payload"
build/bin/sfxpack build --quiet -o "$files/own.exe" --run setup.exe --args "/deep" --stub build/bin/launcher-i686.exe \
  "$files/payload"
cp "$files/payload/setup.exe" "$files/hostile/"
echo "x" >"$files/hostile/good.txt"
echo "x" >"$files/hostile/nulx.txt"
build/bin/sfxpack build --quiet -o "$files/hostile.exe" --run setup.exe --stub build/bin/launcher-i686.exe "$files/hostile"
perl -0777 -pi -e 's/nulx\.txt/nul .txt/' "$files/hostile.exe"  # the builder refuses it; a hostile archive need not

cat >"$files/check.sh" <<'EOF'
#!/bin/sh
export PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root WINEPREFIX=/root/wp WINEDEBUG=-all SFX_RESULT='Z:\tmp\result.txt'
mount -t proc proc /proc; mount -t sysfs sys /sys
mkdir -p /dev/pts /dev/shm; mount -t devpts devpts /dev/pts; mount -t tmpfs tmpfs /dev/shm; mount -t tmpfs tmpfs /run
cd /checks
xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
  wine wineboot -i >/dev/null 2>&1
  # The failure report and a stopped run wait for their box to be answered.
  ( while sleep 1; do xdotool search --name "Anwendungsfehler|Setup stopped" key Return >/dev/null 2>&1; done ) &
  wine own.exe >/dev/null 2>&1
  echo "RESULT own exit=$?"
  wine ok.exe >/dev/null 2>&1
  echo "RESULT ok exit=$?"
  wine hostile.exe >/dev/null 2>&1
  echo "RESULT hostile exit=$?"
  kill $!
  wineserver -w'
sed "s/^/RESULT recorder /" /tmp/result.txt
find /root/wp/drive_c/users/root/Temp \( -type f -o -name "sfx-*" \) | sed "s/^/RESULT left /"
echo "RESULT end"
sync
echo o >/proc/sysrq-trigger
EOF
chmod +x "$files/check.sh"

cp --sparse=always "$guest/base.img" "$guest/run.img"
# The guest ends without unmounting: its journal is replayed first, or the
# kernel would replay it over what debugfs writes. (Exit 1: fixed.)
e2fsck -fy "$guest/run.img" >/dev/null 2>&1 || [ $? -le 1 ]
debugfs -w -f - "$guest/run.img" >/dev/null 2>&1 <<EOF
mkdir /checks
cd /checks
write $files/ok.exe ok.exe
write $files/own.exe own.exe
write $files/hostile.exe hostile.exe
write $files/check.sh check.sh
set_inode_field check.sh mode 0100755
EOF
boot "$guest/run.img" /checks/check.sh "$guest/check.log"
rm -f "$guest/run.img"
results=$(tr -d '\r' <"$guest/check.log" | grep -a "^RESULT" || true)

failures=0
expect() {  # name, fixed text that a result line must hold
  if grep -qF -- "$2" <<<"$results"; then echo "ok: $1"; else echo "FAILED: $1 (no \"$2\")"; failures=$((failures + 1)); fi
}
expect "a setup in a folder of its own (a 259-character path in it) runs and goes whole" "RESULT own exit=0"
expect "the setup runs and its exit code is passed on" "RESULT ok exit=7"
expect "its arguments with <TD> expanded" 'RESULT recorder command=C:\users\root\Temp\setup.exe /q C:\users\root\Temp\x /exit=7'
expect "the 15 MB DLL unpacked beside it (checksums on)" "RESULT recorder file=big.dll"
expect "a device name ends in the failure report" "RESULT hostile exit=1"
expect "the guest finished" "RESULT end"
if grep -q "^RESULT left" <<<"$results"; then
  echo "FAILED: files left in the temporary folder:"; grep "^RESULT left" <<<"$results"; failures=$((failures + 1))
else
  echo "ok: nothing left in the temporary folder"
fi
echo "$failures failed"
[ "$failures" -eq 0 ]
