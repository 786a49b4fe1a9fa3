#!/usr/bin/env bash
# Formats every C and C++ file of the repository with clang-format 14 and the repository's
# .clang-format. With --check it changes nothing and fails on the first file that would change.
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format)
mapfile -t files < <(git ls-files '*.h' '*.hpp' '*.c' '*.cc' '*.cpp')
if [ "${1:-}" = "--check" ]; then
  "$format" --dry-run -Werror "${files[@]}"
  echo "format: ${#files[@]} files formatted"
else
  "$format" -i "${files[@]}"
fi
