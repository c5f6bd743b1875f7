#!/usr/bin/env bash
# The unit tests' Wine session, whose start fails at its console command (Wine stood in for by
# programs that say what they are asked): the start fails and says which step ended how, the
# prefix, its server and what the steps said.
set -euo pipefail
session=$1
here=$(mktemp -d)
trap 'rm -rf "$here"' EXIT
mkdir "$here/bin" "$here/prefix"
printf '#!/bin/sh\necho "server asked: $*"\n' >"$here/bin/wineserver"
printf '#!/bin/sh\necho "no kernel32 for $*" >&2\nexit 3\n' >"$here/bin/wine"
chmod +x "$here/bin/wineserver" "$here/bin/wine"

if out=$(PATH=$here/bin:$PATH WINEPREFIX=$here/prefix "$session" start); then
  echo "the start succeeded though its console command failed"
  exit 1
fi
expected="Wine's session for the Windows tests: 'wine cmd /c exit' ended with exit status 3.
Wine prefix: $here/prefix
its Wine server: not running
DISPLAY: ${DISPLAY-(not set)}
what the steps, the server and Wine's services said ($here/prefix.session.txt):
  \$ wineserver -k
  server asked: -k
  (wineserver -k: exit status 0 after N s)
  \$ wineserver -w
  server asked: -w
  (wineserver -w: exit status 0 after N s)
  \$ wineserver -p
  server asked: -p
  (wineserver -p: exit status 0 after N s)
  \$ wine cmd /c exit
  no kernel32 for cmd /c exit
  (wine cmd /c exit: exit status 3 after N s)"
# How long a step took is the machine's.
out=$(sed -E 's/after [0-9]+ s\)/after N s)/' <<<"$out")
if [ "$out" != "$expected" ]; then
  diff <(echo "$expected") <(echo "$out")
  exit 1
fi
