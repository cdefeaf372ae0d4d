#!/usr/bin/env bash
# Static check of a launcher: its machine type, that it imports only from
# Windows system DLLs (no C++ runtime, libgcc or winpthread DLL), and the
# image protections it asks the loader for.
set -euo pipefail
image=$1 expected_format=$2
objdump=x86_64-w64-mingw32-objdump

format=$($objdump -f "$image" | sed -n 's/.*file format pei-//p')
[ "$format" = "$expected_format" ] || { echo "$image: format pei-$format, expected pei-$expected_format"; exit 1; }

dlls=$($objdump -p "$image" | sed -n 's/^\s*DLL Name: //p' | tr 'a-z' 'A-Z' | sort -u)
echo "$image imports: $(echo $dlls)"
for dll in $dlls; do
  case "$dll" in
    KERNEL32.DLL|USER32.DLL|GDI32.DLL|ADVAPI32.DLL|MSVCRT.DLL) ;;
    *) echo "$image: imports $dll"; exit 1 ;;
  esac
done
grep -qx KERNEL32.DLL <<<"$dlls" || { echo "$image: no KERNEL32 import"; exit 1; }

# Address-space randomisation and no-execute data, and no code section that
# can be written to.
headers=$($objdump -p "$image")
for flag in DYNAMIC_BASE NX_COMPAT; do
  grep -q "^\s*$flag\$" <<<"$headers" || { echo "$image: $flag not set"; exit 1; }
done
if $objdump -h "$image" | grep -A1 '^ *[0-9]' | grep 'CODE' | grep -qv READONLY; then
  echo "$image: a code section is writable"; exit 1
fi
