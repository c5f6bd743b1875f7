#!/usr/bin/env bash
# A Windows test program under Wine ends without the teardown of the Unix libraries Wine loaded
# (which Wine's server cut short by SIGKILL on a busy machine): a library preloaded into Wine
# marks that teardown in the program's process (named after the program by Wine; the launcher's
# own processes end as they do), and after the program's run, through its launcher, no mark is
# there and its status is its tests'.
set -uo pipefail
launcher=$1
program=$2
name=$(basename "$program")
here=$(mktemp -d)
trap 'rm -rf "$here"' EXIT
cat >"$here/mark.c" <<END
#include <stdio.h>
#include <string.h>
__attribute__((destructor)) static void mark(void) {
  char name[32] = "";
  FILE* comm = fopen("/proc/self/comm", "r");
  if (!comm) return;
  if (!fgets(name, sizeof name, comm)) name[0] = 0;
  fclose(comm);
  if (strcmp(name, "${name:0:15}\n") != 0) return;
  FILE* file = fopen("$here/torn-down", "w");
  if (file) fclose(file);
}
END
cc -shared -fPIC -o "$here/mark.so" "$here/mark.c" || exit 1

out=$(LD_PRELOAD=$here/mark.so "$launcher" wine "$program" --gtest_filter=Build.NativePathTakesTheSystemsSeparator)
status=$?
if [ "$status" -ne 0 ] || [ -e "$here/torn-down" ] ||
  ! grep -qxF 'The test program ends with status 0.' <<<"${out//$'\r'/}"; then
  echo "status $status; the Unix libraries' teardown $([ -e "$here/torn-down" ] && echo ran || echo "did not run"); the program said:"
  sed 's/^/  /' <<<"$out"
  exit 1
fi
