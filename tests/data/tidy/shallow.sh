#!/usr/bin/env bash
# The test command's tidy step (the ctest entry `tidy`) in checkouts that lack the baseline commit:
# a shallow clone of this repository and a source archive of it. Neither fails for the way it was
# fetched: ctest reports the step skipped, its one line says why, and a change made on top of the
# shallow clone is still checked (a finding there fails the step).
#
#   shallow.sh SOURCE_DIR
set -euo pipefail
src=$1
if [ -z "$(git -C "$src" ls-files 2>/dev/null | head -n 1)" ]; then
  echo "tidy.shallow: $src is no git checkout, so which files belong to it is unknown"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Configures the tree in $1 (enough for compile_commands.json) and runs its tidy entry; prints
# what ctest printed and the step's own output.
tidy_step() {
  (cd "$1" && cmake --preset asan >"$work/configure.log" 2>&1) || {
    cat "$work/configure.log"
    return 2
  }
  local status=0
  ctest --test-dir "$1/build/asan" -R '^tidy$' --output-on-failure 2>&1 || status=$?
  cat "$1/build/asan/Testing/Temporary/LastTest.log"
  return $status
}

expect() {  # expect WHAT OUTPUT PATTERN...
  local what=$1 out=$2
  shift 2
  for pattern in "$@"; do
    if ! grep -qE -- "$pattern" <<<"$out"; then
      echo "$what: no line matches '$pattern' in:"
      echo "$out"
      exit 1
    fi
  done
}

# The tree as it is now, uncommitted changes included, as the one commit of a repository whose
# shallow clone is then checked. The .tidy-baseline it carries names a commit of another history.
mkdir "$work/repo"
git -C "$src" ls-files -z --cached --others --exclude-standard |
  (cd "$src" && tar --null --verbatim-files-from -T - --ignore-failed-read -cf - 2>/dev/null) |
  tar -x -C "$work/repo"
git -C "$work/repo" init -q
git -C "$work/repo" add -A
git -C "$work/repo" -c user.name=t -c user.email=t@t commit -q -m tree
git clone -q --depth 1 "file://$work/repo" "$work/shallow"
out=$(tidy_step "$work/shallow") || { echo "$out"; echo "a shallow clone fails the tidy step"; exit 1; }
expect "a shallow clone" "$out" 'tidy .*Skipped' \
  "^check-tidy: skipped: 0 files clean, but the baseline commit [0-9a-f]+ .*shallow clone"

mkdir "$work/archive"
git -C "$work/shallow" archive HEAD | tar -x -C "$work/archive"
out=$(tidy_step "$work/archive") || { echo "$out"; echo "a source archive fails the tidy step"; exit 1; }
expect "a source archive" "$out" 'tidy .*Skipped' '^check-tidy: skipped: no git history here'

# The function of finding.cpp, added to a file the build compiles, on top of the shallow clone.
sed -n '2,$p' "$(dirname "$0")/finding.cpp" >>"$work/shallow/source/quorm/base.util.random.cpp"
if out=$(tidy_step "$work/shallow"); then
  echo "$out"
  echo "a finding on top of a shallow clone passes the tidy step"
  exit 1
fi
expect "a finding on top of a shallow clone" "$out" 'base\.util\.random\.cpp:.*\[bugprone-incorrect-roundings'
echo "shallow ok"
