# The test scripts' one way of checking: a description, then a command that
# must succeed; the count of failures decides the script's exit code.
failures=0
check() {  # description, command...
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
