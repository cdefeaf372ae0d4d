#!/usr/bin/env bash
# The release files: each installs a working sfxpack that finds its
# launcher without --stub, and carries what it should.
set -u
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source tests/checks.sh
# Builds, tests and lists a setup with this sfxpack and its default stub;
# the summary must say where the stub came from.
works_installed() {  # sfxpack
  mkdir -p "$work/in"
  printf 'MZ%058d\x40\0\0\0PE\0\0' 0 >"$work/in/a.txt"  # a Windows program, as far as --run can tell
  "$1" build -o "$work/setup.exe" --run a.txt "$work/in" 2>"$work/build.log" &&
    grep -q "(the default, installed)" "$work/build.log" && "$1" test "$work/setup.exe" >/dev/null &&
    "$1" --version | grep -qx "sfxpack $version"
}

# With a licence of the test's own, whatever the tree holds.
printf 'The licence of the release test.\n' >"$work/LICENSE"
SFX_LICENSE=$work/LICENSE tools/release.sh --from-build "$work/release" >/dev/null ||
  { echo "FAILED: tools/release.sh"; exit 1; }
version=$(build/native/sfxpack --version | awk '{ print $2 }')

mkdir -p "$work/tarball"
tar -C "$work/tarball" -xzf "$work/release/sfx-$version-linux-x86_64.tar.gz"
check "the tarball's sfxpack works with its own launcher" works_installed "$work/tarball/sfx-$version/bin/sfxpack"
check "the tarball holds the manual page" test -s "$work/tarball/sfx-$version/share/man/man1/sfxpack.1"
check "the tarball holds the licence" cmp -s "$work/LICENSE" "$work/tarball/sfx-$version/share/doc/sfx/LICENSE"

deb=$work/release/sfx_${version}_amd64.deb
check "the package names itself and its version" \
  bash -c "[ \"\$(dpkg-deb -f '$deb' Package Version)\" = \"\$(printf 'Package: sfx\nVersion: $version')\" ]"
dpkg -x "$deb" "$work/root"
check "the package's sfxpack works with its own launcher" works_installed "$work/root/usr/bin/sfxpack"
check "the package holds both launchers and the manual page" \
  test -s "$work/root/usr/share/sfx/launcher-x86_64.exe" -a -s "$work/root/usr/share/man/man1/sfxpack.1.gz"
check "the package holds the licence as its copyright file" cmp -s "$work/LICENSE" "$work/root/usr/share/doc/sfx/copyright"

# The 64-bit ARM files, their sfxpack run through the emulator.
export SFXPACK_EMULATOR="qemu-aarch64 -L /usr/aarch64-linux-gnu"
emulated=$PWD/tools/emulated-sfxpack.sh
is_arm_program() { [ "$(od -An -tu2 -j18 -N2 "$1" | tr -d ' ')" = 183 ]; }  # the ELF header's machine
mkdir -p "$work/tarball-arm"
tar -C "$work/tarball-arm" -xzf "$work/release/sfx-$version-linux-aarch64.tar.gz"
export SFXPACK_CROSS=$work/tarball-arm/sfx-$version/bin/sfxpack
check "the ARM tarball's sfxpack is an ARM program" is_arm_program "$SFXPACK_CROSS"
check "the ARM tarball's sfxpack works with its own launcher" works_installed "$emulated"
arm_deb=$work/release/sfx_${version}_arm64.deb
check "the ARM package is for arm64" bash -c "[ \"\$(dpkg-deb -f '$arm_deb' Architecture)\" = arm64 ]"
dpkg -x "$arm_deb" "$work/root-arm"
export SFXPACK_CROSS=$work/root-arm/usr/bin/sfxpack
check "the ARM package's sfxpack works with its own launcher" works_installed "$emulated"

zip_holds() {  # zip, the names it must hold and no others
  local zip=$1; shift
  [ "$(unzip -Z1 "$zip" | LC_ALL=C sort | tr '\n' ' ')" = "$(printf "sfx-$version-windows/%s " '' "$@")" ]
}
windows_files=(README.md launcher-i686.exe launcher-x86_64.exe sfxpack.exe starter-i686.exe starter-x86_64.exe)
check "the Windows zip holds sfxpack.exe, both launchers and starters, the licence and the README" \
  zip_holds "$work/release/sfx-$version-windows.zip" LICENSE.txt "${windows_files[@]}"
check "the Windows zip's licence is the licence" bash -c \
  "unzip -p '$work/release/sfx-$version-windows.zip' sfx-$version-windows/LICENSE.txt | cmp -s '$work/LICENSE' -"

# Without a licence the release files carry none, and the script says so.
SFX_LICENSE=$work/no-such-licence tools/release.sh --from-build "$work/bare" >/dev/null 2>"$work/bare.log"
check "without a licence the script says so" grep -q "no $work/no-such-licence: the release files carry no licence" "$work/bare.log"
check "without a licence the Windows zip holds none" \
  zip_holds "$work/bare/sfx-$version-windows.zip" "${windows_files[@]}"
check "without a licence the package holds none" \
  bash -c "! dpkg-deb -c '$work/bare/sfx_${version}_amd64.deb' | grep -q copyright"

echo "$failures failed"
[ "$failures" -eq 0 ]
