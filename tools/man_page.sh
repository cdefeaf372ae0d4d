#!/usr/bin/env bash
# Writes sfxpack's manual page from its own --help texts, so that the two
# never tell different stories.
# Usage: tools/man_page.sh OUTPUT.1 SFXPACK [...]
# (in a cross build, the emulator and its arguments, then SFXPACK)
set -euo pipefail
out=$1
shift
sfxpack_run=("$@")
version=$("${sfxpack_run[@]}" --version | awk '{ print $2 }')
# Help text as it stands: backslashes doubled, a line that begins with a
# dot or a quote mark kept from being read as a request.
verbatim() { echo ".nf"; sed -e 's/\\/\\e/g' -e "s/^[.']/\\\\\\&&/"; echo ".fi"; }
{
  echo ".TH SFXPACK 1 \"\" \"sfxpack $version\" \"User Commands\""
  echo ".SH NAME"
  echo "sfxpack \\- build, list, test and unpack self-extracting setups for Windows"
  echo ".SH SYNOPSIS"
  "${sfxpack_run[@]}" --help | verbatim
  for command in build list test extract compress decompress; do
    echo ".SH $(tr '[:lower:]' '[:upper:]' <<<"$command")"
    "${sfxpack_run[@]}" "$command" --help | verbatim
  done
} >"$out.partial"
mv "$out.partial" "$out"
