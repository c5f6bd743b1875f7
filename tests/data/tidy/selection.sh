#!/usr/bin/env bash
# Which files the tidy check picks after a change: a changed header brings every file that
# includes it, however indirectly and by whichever rooted path; files it does not reach stay out,
# and so do files the build does not compile.
set -euo pipefail
check=$1
repo=$(mktemp -d)
trap 'rm -rf "$repo"' EXIT
cd "$repo"
mkdir -p source/quorm tests build
echo 'int Base();' >source/quorm/base.h
echo '#include "quorm/base.h"' >source/quorm/middle.h
echo '#include "quorm/middle.h"' >source/game.cpp
echo '#include "middle.h"' >source/quorm/near.cpp
echo '#include "quorm/base.h"' >tests/unbuilt.cpp
echo 'int Apart();' >source/apart.cpp
printf '[' >build/compile_commands.json
for file in source/game.cpp source/quorm/near.cpp source/apart.cpp; do
  printf '{"directory": "%s", "file": "%s", "command": "c++ -c %s"},' "$repo" "$file" "$file"
done >>build/compile_commands.json
sed -i 's/,$/]/' build/compile_commands.json

git init -q
git add .
git -c user.name=t -c user.email=t@t commit -q -m start
git rev-parse HEAD >.tidy-baseline

expect() {
  local got
  got=$("$check" --list --build build . | tr '\n' ' ')
  if [ "$got" != "$1" ]; then
    echo "after $2: expected '$1', got '$got'"
    exit 1
  fi
}
expect "" "no change"
echo '// changed' >>source/quorm/base.h
expect "source/game.cpp source/quorm/near.cpp " "a change to a header two includes deep"
git -c user.name=t -c user.email=t@t commit -q -am header
echo 'int New();' >source/new.cpp
sed -i 's/^\]$//; s/}\]$/},{"directory": "'"${repo//\//\\/}"'", "file": "source\/new.cpp", "command": "c++ -c source\/new.cpp"}]/' \
  build/compile_commands.json
expect "source/game.cpp source/new.cpp source/quorm/near.cpp " "a commit and a new untracked file"
echo '# changed' >.clang-tidy
expect "source/apart.cpp source/game.cpp source/new.cpp source/quorm/near.cpp " "a change to the checks"
echo "selection ok"
