#!/usr/bin/env bash
# The tests' Wine (tests/support/bin/wine) with its folder on PATH spelled every way a PATH may
# spell it, beside the system's Wine (stood in for by a program that says what it is asked) or
# without it: it starts the system's Wine, skipping itself and copies of itself, or ends at once
# saying that there is none. A case that starts the script again and again for ever ends by the
# timeout, which only guards that hang.
#   wrapper.sh <tests/support/bin>
set -uo pipefail
bin=$(cd "$1" && pwd)
here=$(mktemp -d)
trap 'rm -rf "$here"' EXIT
mkdir "$here/system" "$here/linked" "$here/copy" "$here/back" "$here/empty"
printf '#!/bin/sh\necho "system wine: $*"\n' >"$here/system/wine"
chmod +x "$here/system/wine"
ln -s "$bin" "$here/link"
ln -s "$bin/wine" "$here/linked/wine"
cp "$bin/wine" "$here/copy/wine"
# Another script that starts the first Wine it finds, which is this one again (an older copy of
# it did that).
printf '#!/bin/sh\nexec "%s/wine" "$@"\n' "$bin" >"$here/back/wine"
chmod +x "$here/back/wine"
system=$here/system:/usr/bin:/bin
none="wine (tests/support/bin/wine): no Wine on PATH besides this script"

# <case> | <working folder> | <PATH> | <environment> | <status> | <what it says (the start)>
cases=(
  "a trailing slash|$here|$bin/:$system||0|system wine: --version"
  "twice, the second with a slash|$here|$bin:$bin/:$system||0|system wine: --version"
  "a relative folder|$bin/..|bin:$system||0|system wine: --version"
  "a relative folder with a dot|$bin|./:$system||0|system wine: --version"
  "its folder as an empty entry|$bin|:$system||0|system wine: --version"
  "the system's folder as an empty entry|$here/system|$bin:||0|system wine: --version"
  "through a link to its folder|$here|$here/link:$system||0|system wine: --version"
  "through a link to the file|$here|$here/linked:$bin:$system||0|system wine: --version"
  "beside a copy of itself|$here|$bin:$here/copy:$system||0|system wine: --version"
  "started by a Wine program, whose start listed it|$here|$bin:$system|VORNIX_WINE_WRAPPERS=$bin/wine VORNIX_WINE_WRAPPED_IN=1|0|system wine: --version"
  "alone, in every spelling|$here|$bin/:$bin:$here/link:$here/linked:$here/empty||127|$none"
  "alone with a copy of itself|$here|$bin:$here/copy||127|$none"
  "before a script that starts it again|$here|$bin:$here/back:$system||127|wine (tests/support/bin/wine): $bin/wine was started once more"
)
failed=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name folder path environment status said <<<"$entry"
  # shellcheck disable=SC2086
  out=$(cd "$folder" && timeout 60 env $environment PATH="$path" wine --version 2>&1)
  got=$?
  if [ "$got" -ne "$status" ] || [ "${out:0:${#said}}" != "$said" ]; then
    echo "case: $name (PATH=$path)"
    echo "  status $got, expected $status$([ "$got" -ne 124 ] || echo ': it ran until the timeout')"
    echo "  it said: ${out:0:400}"
    echo "  expected it to begin with: $said"
    failed=1
  fi
done
exit $failed
