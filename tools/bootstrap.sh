#!/usr/bin/env bash
# Installs what the build and the tests need on a fresh Debian 12 machine.
# Does nothing when every package is already there.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev
  googletest libgtest-dev
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64
  g++-aarch64-linux-gnu qemu-user  # sfxpack for 64-bit ARM, tested through the emulator
  wine64 xvfb xauth xdotool imagemagick x11-utils x11-apps
  osslsigncode openssl perl gzip zlib1g-dev time zip unzip
  locales-all  # Wine takes its code page from the locale it starts in
  wixl  # MSI packages for the tests of setups that install one
  nsis  # the peer's installer that bench/deploy_bench.sh measures ours against
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "bootstrap: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
