#!/usr/bin/env bash
# check_format.sh - fails when a C++ file of the project differs from what
# clang-format makes of it (.clang-format at the root). Run by .ci/run.
#   tools/check_format.sh          list the files that need formatting
#   tools/check_format.sh --fix    format them in place
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find engine game demo tests bench tools -name '*.cpp' -o -name '*.h')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
bad=0
for f in "${files[@]}"; do
  if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then
    echo "needs formatting: $f (tools/check_format.sh --fix)"
    bad=1
  fi
done
exit $bad
