#!/usr/bin/env bash
# The Windows tests' launcher (tests/support/wine-test) on a small program that prints what a
# test program prints, then ends by a signal or its exit: each case's status and the launcher's
# last line, after the program's own lines passed through.
set -uo pipefail
launcher=$1
here=$(mktemp -d)
trap 'rm -rf "$here"' EXIT
failed=0
# The programs end by the signals they send themselves, also where this script's starter ignored
# some (nohup, a script's background job): a shell cannot take back a signal ignored when it
# started, so the launcher starts with every signal at its default.
launch() {
  env --default-signal "$launcher" "$@"
}

run='[ RUN      ] Suite.First
[       OK ] Suite.First (3 ms)
[ RUN      ] Suite.Second'
ran="$run
[  SKIPPED ] Suite.Second (1 ms)
[==========] 2 tests from 1 test suite ran. (9 ms total)
[  PASSED  ] 1 test."

# <what the program prints> | <how it ends> | <status> | <the launcher's last line, or none>
cases=(
  "|kill -HUP \$\$|129|wine-test: $here/program ended by SIGHUP before its first test."
  "${run%$'\n'*}|kill -TERM \$\$|143|wine-test: $here/program ended by SIGTERM after the test Suite.First ended, before the next."
  "$run|kill -SEGV \$\$|139|wine-test: $here/program ended by SIGSEGV during the test Suite.Second."
  "$ran|kill -SEGV \$\$|139|wine-test: $here/program ended by SIGSEGV after its last test, in its end before its last line."
  "$ran
The test program ends with status 0.|kill -KILL \$\$|0|wine-test: the process ended by SIGKILL after the program's own end (\"The test program ends with status 0.\"): Wine's, not the program's; its status 0 stands."
  "$ran
The test program ends with status 1.|kill -KILL \$\$|1|wine-test: the process ended by SIGKILL after the program's own end (\"The test program ends with status 1.\"): Wine's, not the program's; its status 1 stands."
  "$ran
The test program ends with status 3.|exit 3|3|"
  "$ran|exit 0|1|wine-test: $here/program ended with status 0 before its last line (a crash Wine reports above, or an end outside its main)."
  "$run|exit 5|5|wine-test: $here/program ended with status 5 before its last line (a crash Wine reports above, or an end outside its main)."
)
for entry in "${cases[@]}"; do
  IFS='|' read -r printed ending status said <<<"${entry//$'\n'/$'\x1f'}"
  printed=${printed//$'\x1f'/$'\n'}
  said=${said//$'\x1f'/$'\n'}
  # Windows' C runtime ends its lines in CR LF.
  printf '#!/bin/sh\ncat <<"END"\n%s\nEND\n%s\n' "${printed//$'\n'/$'\r\n'}"$'\r' "$ending" >"$here/program"
  chmod +x "$here/program"
  out=$(launch "$here/program")
  got=$?
  out=$(sed 's/\r$//' <<<"$out")
  expected=$printed
  [ -z "$said" ] || expected+=$'\n'$said
  if [ "$got" != "$status" ] || [ "$out" != "$expected" ]; then
    echo "case ending '$ending' after: ${printed##*$'\n'}"
    echo "  status $got, expected $status"
    diff <(echo "$expected") <(echo "$out") | sed 's/^/  /'
    failed=1
  fi
done

# A SIGKILL during a test names the ones that send it under Wine.
printf '#!/bin/sh\necho "[ RUN      ] Suite.First"\nkill -KILL $$\n' >"$here/program"
out=$(launch "$here/program")
if ! grep -qxF "wine-test: $here/program ended by SIGKILL during the test Suite.First." <<<"$out" ||
  ! grep -qF "from Wine's server or the kernel's out-of-memory killer" <<<"$out"; then
  echo "a SIGKILL during a test is not reported as such:"
  sed 's/^/  /' <<<"$out"
  failed=1
fi
exit $failed
