#!/usr/bin/env bash
# Two prefixes that name one temporary folder for their servers, as copies of one prefix do: the
# session of the first ends well and takes only its own server's folder, the second's end takes
# the rest.
set -euo pipefail
session=$1
command -v wineserver >/dev/null || { echo "no wineserver here"; exit 77; }
here=$(mktemp -d)
# A server that the session ended already makes `wineserver -k` fail.
trap 'for p in first second; do WINEPREFIX=$here/$p wineserver -k 2>/dev/null || :; done; rm -rf "$here"' EXIT
mkdir "$here/first" "$here/second"
WINEPREFIX=$here/first wineserver -p
name=$(cat "$here/first/wineserver")
cp "$here/first/wineserver" "$here/second/"
WINEPREFIX=$here/second wineserver -p
[ "$(cat "$here/second/wineserver")" = "$name" ] || { echo "the second server took a folder of its own"; exit 1; }
servers=$(ls "/tmp/$name")

if ! out=$(WINEPREFIX=$here/first "$session" stop); then
  echo "the first session's end failed while the second's server ran: $out"
  exit 1
fi
left=$(ls "/tmp/$name")
if [ "$(wc -l <<<"$servers")" -ne 2 ] || [ "$(wc -l <<<"$left")" -ne 1 ] || ! grep -qxF "$left" <<<"$servers"; then
  echo "server folders in /tmp/$name before the first end: $servers; after: $left"
  exit 1
fi
WINEPREFIX=$here/second "$session" stop
if [ -e "/tmp/$name" ]; then
  echo "/tmp/$name stayed after both ends: $(ls "/tmp/$name")"
  exit 1
fi
