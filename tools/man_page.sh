#!/usr/bin/env bash
# Writes sfxpack's manual page from its own --help texts, so that the two
# never tell different stories.
# Usage: tools/man_page.sh SFXPACK OUTPUT.1
set -euo pipefail
sfxpack=$1 out=$2
version=$("$sfxpack" --version | awk '{ print $2 }')
# Help text as it stands: backslashes doubled, a line that begins with a
# dot or a quote mark kept from being read as a request.
verbatim() { echo ".nf"; sed -e 's/\\/\\e/g' -e "s/^[.']/\\\\\\&&/"; echo ".fi"; }
{
  echo ".TH SFXPACK 1 \"\" \"sfxpack $version\" \"User Commands\""
  echo ".SH NAME"
  echo "sfxpack \\- build, list, test and unpack self-extracting setups for Windows"
  echo ".SH SYNOPSIS"
  "$sfxpack" --help | verbatim
  for command in build list test extract compress decompress; do
    echo ".SH $(tr '[:lower:]' '[:upper:]' <<<"$command")"
    "$sfxpack" "$command" --help | verbatim
  done
} >"$out.partial"
mv "$out.partial" "$out"
