#!/usr/bin/env bash
# The formatting check in a source archive of this tree (`git archive`: no .git, so git names no
# file): it checks every C++ file the archive holds, leaves out a build tree inside it, and a file
# laid out against .clang-format fails it, named.
#
#   archive.sh SOURCE_DIR
set -euo pipefail
src=$1
if [ -z "$(git -C "$src" ls-files 2>/dev/null | head -n 1)" ]; then
  echo "formatting.archive: $src is no git checkout, so no archive of it can be made"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git -C "$src" archive HEAD | tar -x -C "$work"
held=$(find "$work" -type f \( -name '*.cpp' -o -name '*.h' \) | wc -l)
# A build tree's files are no source of the project's.
mkdir -p "$work/build/release"
printf 'int  made ( ) {return 0 ;}\n' >"$work/build/release/made.cpp"

if ! out=$("$src/scripts/check-format" "$work"); then
  echo "$out"
  echo "the archive fails the formatting check"
  exit 1
fi
if [ "$out" != "$held files formatted" ]; then
  echo "$out"
  echo "expected: $held files formatted"
  exit 1
fi

printf 'int  broken ( ) {return 0 ;}\n' >>"$work/source/main.cpp"
if out=$("$src/scripts/check-format" "$work"); then
  echo "$out"
  echo "a badly formatted source/main.cpp passes the formatting check in an archive"
  exit 1
fi
if ! grep -qx '  source/main.cpp' <<<"$out"; then
  echo "$out"
  echo "the check does not name source/main.cpp"
  exit 1
fi
echo "archive ok"
