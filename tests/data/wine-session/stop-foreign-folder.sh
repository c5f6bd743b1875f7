#!/usr/bin/env bash
# The end of the unit tests' Wine session where the prefix's server works in a folder that is not
# the one Wine makes for that server (a process that took the server's pid, a server started by
# hand elsewhere), stood in for by a program named as the server, with the prefix in its
# environment, that works in the folder each case makes: the end leaves such a folder and all it
# holds, and says so; the server's own folder, holding what the server leaves, goes with the
# temporary folder around it.
#   stop-foreign-folder.sh <wine-session>
set -uo pipefail
session=$1
here=$(mktemp -d)
decoy=
trap '[ -z "$decoy" ] || kill "$decoy" 2>/dev/null; rm -rf "$here"' EXIT
mkdir "$here/bin" "$here/prefix"
prefix=$here/prefix
# The temporary folder this Wine names in the prefix, and the server's folder in it.
echo wine-stand-in >"$prefix/wineserver"
read -r device inode < <(stat -L -c '%d %i' "$prefix")
own=$here/wine-stand-in/$(printf 'server-%x-%x' "$device" "$inode")
# Asked to serve, it says so and waits for its end; anything else it is asked, it says.
cat >"$here/bin/wineserver" <<'END'
#!/bin/sh
if [ "$1" = serve ]; then
  echo serving >"$2"
  exec 3<>"$3"
  read -r _ <&3
  exit 0
fi
echo "server asked: $*"
END
chmod +x "$here/bin/wineserver"
mkfifo "$here/ready" "$here/idle"

# <case> | <folder the stand-in works in> | <files in it> | <why the end leaves it, or none>
cases=(
  "the player's folder|$here/notes|letter.txt|the prefix's server works in wine-stand-in/${own##*/}"
  "another folder beside the server's|$here/wine-stand-in/notes|letter.txt|the prefix's server works in wine-stand-in/${own##*/}"
  "the server's name in another folder|$here/elsewhere/${own##*/}|lock|the prefix's server works in wine-stand-in/${own##*/}"
  "the server's folder holding more|$own|lock socket letter.txt|it holds letter.txt, which the server does not leave"
  "the server's folder of another user|$own|lock|$own belongs to another user"
  "the server's own folder|$own|lock socket|"
)
failed=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name folder files why <<<"$entry"
  if [ "$name" = "the server's folder of another user" ] && [ "$(id -u)" -ne 0 ]; then
    continue
  fi
  rm -rf "$here/notes" "$here/elsewhere" "$here/wine-stand-in"
  mkdir -p "$folder"
  for file in $files; do echo "$name" >"$folder/$file"; done
  [ "$name" != "the server's folder of another user" ] || chown nobody "$folder"
  (cd "$folder" && WINEPREFIX=$prefix exec "$here/bin/wineserver" serve "$here/ready" "$here/idle") &
  decoy=$!
  read -r _ <"$here/ready"
  out=$(PATH=$here/bin:$PATH WINEPREFIX=$prefix "$session" stop)
  status=$?
  kill "$decoy"
  wait "$decoy" 2>/dev/null
  decoy=
  if [ -n "$why" ]; then
    expected="wine-session stop: the folder $folder is left as it is: $why."
    left=$(cd "$folder" 2>/dev/null && ls)
    kept=$(tr ' ' '\n' <<<"$files" | sort)
  else
    expected=
    left=$( [ -e "$here/wine-stand-in" ] && find "$here/wine-stand-in")
    kept=
  fi
  if [ "$status" -ne 0 ] || [ "$out" != "$expected" ] || [ "$left" != "$kept" ]; then
    echo "case: $name"
    echo "  status $status; it said:"
    sed 's/^/    /' <<<"$out"
    echo "  expected it to say: ${expected:-nothing}"
    echo "  left: $(echo $left); expected: $(echo $kept)"
    failed=1
  fi
done
exit $failed
