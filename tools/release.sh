#!/usr/bin/env bash
# Makes the release files in OUTPUT (default build/release):
#   sfx-VERSION-linux-x86_64.tar.gz  the installed tree: bin/sfxpack,
#                                    share/sfx/ with both launchers and both
#                                    starters, the manual
#   sfx_VERSION_amd64.deb            the same tree under /usr
#   sfx-VERSION-linux-aarch64.tar.gz, sfx_VERSION_arm64.deb
#                                    the same for 64-bit ARM
#   sfx-VERSION-windows.zip          sfxpack.exe, both launchers and both
#                                    starters beside it, and the README
# The licence, LICENSE at the tree's root (SFX_LICENSE names another file),
# goes into each: share/doc/sfx/LICENSE, LICENSE.txt beside sfxpack.exe, and
# the package's /usr/share/doc/sfx/copyright. Without one the files carry
# none, and the script says so.
# From a clean tree it builds first (./build.sh); --from-build packs what the
# build folder holds, as the tests do.
# Usage: tools/release.sh [--from-build] [OUTPUT]
set -euo pipefail
cd "$(dirname "$0")/.."
from_build=false
if [ "${1:-}" = --from-build ]; then from_build=true; shift; fi
out=$(realpath -m "${1:-build/release}")
license=${SFX_LICENSE:-LICENSE}
[ -f "$license" ] || { echo "release.sh: no $license: the release files carry no licence" >&2; license=; }
# Puts the licence, when there is one, at the path given.
add_license() {
  [ -z "$license" ] || install -D -m 644 "$license" "$1"
}

if ! $from_build; then
  [ -z "$(git status --porcelain)" ] || { echo "release.sh: the tree has changes: release from a clean tree" >&2; exit 1; }
  ./build.sh
fi
version=$(build/native/sfxpack --version | awk '{ print $2 }')
# The trees are staged in a folder of the script's own; OUTPUT only gets the
# release files.
mkdir -p "$out"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# The tarball and the Debian package of one Linux build.
linux_release() {  # build folder, processor, the package's architecture
  local build=$1 processor=$2 architecture=$3
  local tree=$stage/$processor/sfx-$version package=$stage/deb-$processor
  cmake --install "$build" --prefix "$tree" >/dev/null
  add_license "$tree/share/doc/sfx/LICENSE"
  tar -C "$stage/$processor" -czf "$out/sfx-$version-linux-$processor.tar.gz" --owner=0 --group=0 "sfx-$version"

  DESTDIR=$package cmake --install "$build" --prefix /usr >/dev/null
  gzip -9n "$package/usr/share/man/man1/sfxpack.1"
  add_license "$package/usr/share/doc/sfx/copyright"
  mkdir -p "$package/DEBIAN"
  cat >"$package/DEBIAN/control" <<CONTROL
Package: sfx
Version: $version
Architecture: $architecture
Maintainer: sfx developers <sfx@localhost>
Depends: libc6 (>= 2.36)
Section: devel
Priority: optional
Description: self-extracting setups for Windows
 sfxpack packs files behind a small Windows launcher that unpacks them into
 the temporary folder, runs the setup program, waits and cleans up.
CONTROL
  dpkg-deb --build --root-owner-group "$package" "$out/sfx_${version}_$architecture.deb" >/dev/null
}
linux_release build/native x86_64 amd64
linux_release build/linux-aarch64 aarch64 arm64

windows=$stage/sfx-$version-windows
mkdir -p "$windows"
cp build/bin/sfxpack.exe build/bin/launcher-i686.exe build/bin/launcher-x86_64.exe build/bin/starter-i686.exe \
   build/bin/starter-x86_64.exe README.md "$windows/"
add_license "$windows/LICENSE.txt"
rm -f "$out/sfx-$version-windows.zip"
(cd "$stage" && zip -qr "$out/sfx-$version-windows.zip" "sfx-$version-windows")
ls "$out"
