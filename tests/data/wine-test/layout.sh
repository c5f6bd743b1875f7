#!/usr/bin/env bash
# Every process of the Wine session that WINEPREFIX names, but its server, runs with its address
# space laid out without chance (ADDR_NO_RANDOMIZE, 0x0040000): the ones the session's steps
# started through `wine`, and Wine's services and desktop, which those started in turn.
set -u
prefix=${WINEPREFIX:?WINEPREFIX names the prefix of the session}
checked=0 failed=0
for dir in /proc/[0-9]*; do
  tr '\0' '\n' 2>/dev/null <"$dir/environ" | grep -qxF "WINEPREFIX=$prefix" || continue
  # Wine's processes run its loader; the server and this script do not count.
  case $(readlink "$dir/exe" 2>/dev/null) in */wine64 | */wine64-preloader | */wine) ;; *) continue ;; esac
  name=$(cat "$dir/comm" 2>/dev/null) || continue
  personality=$(cat "$dir/personality" 2>/dev/null) || continue
  checked=$((checked + 1))
  if (( (16#$personality & 16#0040000) == 0 )); then
    echo "${dir#/proc/} ($name): personality $personality, its address space laid out by chance"
    failed=1
  fi
done
# The session holds at least its desktop helper, the desktop and Wine's services.
if [ "$checked" -lt 3 ]; then
  echo "only $checked processes of the session in $prefix"
  exit 1
fi
exit $failed
