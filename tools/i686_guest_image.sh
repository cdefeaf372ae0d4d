#!/usr/bin/env bash
# Builds the guest that tools/i686_guest_check.sh runs the i686 launcher in:
# a Debian 12 i386 system with 32-bit Wine, Xvfb and xdotool, booted on
# Debian's amd64 kernel (which runs 32-bit programs), as a raw disk image
# DIR/base.img. About ten minutes, emulated. The check keeps the image per
# machine under a key made from this file, so a change here builds a new one.
#
# At boot with init=/run-checks the guest mounts its second disk at /checks
# and runs /checks/check.sh.
#
# Usage: tools/i686_guest_image.sh DIR    (needs root and Debian's archive)
set -euo pipefail
dir=$1
mkdir -p "$dir"
kernel=$(ls /boot/vmlinuz-*-amd64 | sort -V | tail -1)
initrd=/boot/initrd.img-${kernel#/boot/vmlinuz-}

rm -rf "$dir/root" "$dir/building.img"
# The packages' scripts are 32-bit programs: they run at the guest's first
# boot.
debootstrap --arch=i386 --foreign --variant=minbase \
  --include=wine,wine32,xvfb,xauth,xdotool,x11-apps,procps \
  bookworm "$dir/root" http://deb.debian.org/debian >"$dir/debootstrap.log" 2>&1 ||
  { echo "i686 guest: debootstrap failed: see $dir/debootstrap.log" >&2; exit 1; }

cat >"$dir/root/second-stage.sh" <<'EOF'
#!/bin/sh
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
/debootstrap/debootstrap --second-stage >/second-stage.log 2>&1 && echo "SECOND STAGE DONE"
mount -t proc proc /proc
sync
echo o >/proc/sysrq-trigger
EOF
cat >"$dir/root/run-checks" <<'EOF'
#!/bin/sh
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
mkdir -p /checks
mount -t ext2 /dev/vdb /checks && exec /checks/check.sh
echo "RESULT no checks disk"
echo o >/proc/sysrq-trigger
EOF
chmod +x "$dir/root/second-stage.sh" "$dir/root/run-checks"
mke2fs -q -t ext4 -d "$dir/root" "$dir/building.img" 6G
timeout 3600 qemu-system-x86_64 -m 2048 -smp 1 -kernel "$kernel" -initrd "$initrd" \
  -append "root=/dev/vda rw console=ttyS0,115200 init=/second-stage.sh panic=1" \
  -drive "file=$dir/building.img,format=raw,if=virtio" -display none -no-reboot -monitor none \
  -serial "file:$dir/second-stage.log"
grep -q "SECOND STAGE DONE" "$dir/second-stage.log" ||
  { echo "i686 guest: the second stage failed: see $dir/second-stage.log" >&2; exit 1; }
# The guest ends without unmounting: its journal is replayed here, once,
# so that every run starts from a clean file system. (Exit 1: fixed.)
e2fsck -fy "$dir/building.img" >/dev/null 2>&1 || [ $? -le 1 ]
mv "$dir/building.img" "$dir/base.img"
rm -rf "$dir/root"
