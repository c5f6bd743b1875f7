#!/usr/bin/env bash
# A Windows program that crashes under Wine ends at once, failing, with Wine's account of the
# crash on its output (the exception and the stack), and does not wait in a crash dialog until the
# test's time runs out.
#   crash.sh <launcher> <crashing program>
set -uo pipefail
out=$("$1" wine "$2" 2>&1)
status=$?
if [ "$status" -eq 0 ] || ! grep -q 'Unhandled page fault' <<<"$out" || ! grep -q '^Backtrace:' <<<"$out"; then
  echo "status $status; the program said:"
  sed 's/^/  /' <<<"$out"
  exit 1
fi
