#!/usr/bin/env bash
# sfxpack.exe ($SFXPACK_EXE) under 64-bit Wine, standing in for the Linux
# sfxpack in the command-line tests: the same arguments, input, output and
# exit code. Its output goes through files: a Wine service that outlives the
# program would hold a pipe open.
out=$(mktemp) err=$(mktemp)
/usr/lib/wine/wine64 "$SFXPACK_EXE" "$@" >"$out" 2>"$err"
status=$?
cat "$out"
cat "$err" >&2
rm -f "$out" "$err"
exit $status
