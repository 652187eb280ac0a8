#!/usr/bin/env bash
# Fails with the list of C++ files that differ from the project's .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
  echo "check-format: clang-format is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
bad="$(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h' |
  xargs -0 -r -n 16 -P "$(nproc)" sh -c \
    'for f; do [ -f "$f" ] || continue; clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; done' sh |
  sort)"
if [ -n "$bad" ]; then
  echo "check-format: these files differ from .clang-format; run 'make format' (or clang-format -i FILE):" >&2
  echo "$bad" | sed 's/^/  /' >&2
  exit 1
fi
echo "check-format: every C++ file matches .clang-format"
