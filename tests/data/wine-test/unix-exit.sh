#!/usr/bin/env bash
# A Windows program under Wine ends without the teardown of the Unix libraries Wine loaded
# (which Wine's server cut short by SIGKILL on a busy machine): a library preloaded into Wine
# marks that teardown in the program's process (named after the program by Wine; the launcher's
# own processes end as they do), and after the program's run no mark is there and its status is
# its own. Both ends are tried: a test program's through its launcher, and the game's, started
# where it finds no files, which it reports and ends with status 1 (its window open by then).
#   unix-exit.sh <launcher> <test program> <game>
set -uo pipefail
launcher=$1
program=$2
game=$3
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
  if (strcmp(name, "$(basename "$program" | cut -c1-15)\n") != 0 &&
      strcmp(name, "$(basename "$game" | cut -c1-15)\n") != 0) return;
  FILE* file = fopen("$here/torn-down", "w");
  if (file) fclose(file);
}
END
cc -shared -fPIC -o "$here/mark.so" "$here/mark.c" || exit 1

# expect <status> <line> <command...>: the command ends with that status, saying that line, and
# without the teardown.
expect() {
  local want=$1 line=$2
  shift 2
  rm -f "$here/torn-down"
  local out status
  out=$(LD_PRELOAD=$here/mark.so "$@" 2>&1)
  status=$?
  if [ "$status" -ne "$want" ] || [ -e "$here/torn-down" ] ||
    ! grep -qF "$line" <<<"${out//$'\r'/}"; then
    echo "$*: status $status; the Unix libraries' teardown $([ -e "$here/torn-down" ] && echo ran || echo "did not run"); it said:"
    sed 's/^/  /' <<<"$out"
    exit 1
  fi
}

expect 0 'The test program ends with status 0.' \
  "$launcher" wine "$program" --gtest_filter=Build.NativePathTakesTheSystemsSeparator
mkdir "$here/empty"
cd "$here/empty" || exit 1
expect 1 'TAssets.Initialize: failed to load' env VORNIX_UNATTENDED=1 wine "$game"
