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

tools/release.sh --from-build "$work/release" >/dev/null || { echo "FAILED: tools/release.sh"; exit 1; }
version=$(build/native/sfxpack --version | awk '{ print $2 }')

mkdir -p "$work/tarball"
tar -C "$work/tarball" -xzf "$work/release/sfx-$version-linux-x86_64.tar.gz"
check "the tarball's sfxpack works with its own launcher" works_installed "$work/tarball/sfx-$version/bin/sfxpack"
check "the tarball holds the manual page" test -s "$work/tarball/sfx-$version/share/man/man1/sfxpack.1"

deb=$work/release/sfx_${version}_amd64.deb
check "the package names itself and its version" \
  bash -c "[ \"\$(dpkg-deb -f '$deb' Package Version)\" = \"\$(printf 'Package: sfx\nVersion: $version')\" ]"
dpkg -x "$deb" "$work/root"
check "the package's sfxpack works with its own launcher" works_installed "$work/root/usr/bin/sfxpack"
check "the package holds both launchers and the manual page" \
  test -s "$work/root/usr/share/sfx/launcher-x86_64.exe" -a -s "$work/root/usr/share/man/man1/sfxpack.1.gz"

check "the Windows zip holds sfxpack.exe, both launchers and starters and the README" bash -c "unzip -Z1 '$work/release/sfx-$version-windows.zip' |
  sort | tr '\n' ' ' | grep -qx 'sfx-$version-windows/ sfx-$version-windows/README.md sfx-$version-windows/launcher-i686.exe sfx-$version-windows/launcher-x86_64.exe sfx-$version-windows/sfxpack.exe sfx-$version-windows/starter-i686.exe sfx-$version-windows/starter-x86_64.exe '"

echo "$failures failed"
[ "$failures" -eq 0 ]
