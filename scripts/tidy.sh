#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy's checks) over the project's own sources, with the compile
# commands of the build ./test.sh made in build/. Any finding fails.
set -euo pipefail
PROJECT_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$PROJECT_ROOT/scripts/packages.sh"

ensure_groups analisis
build="$PROJECT_ROOT/build"
if [ ! -f "$build/compile_commands.json" ]; then
    echo "Falta $build/compile_commands.json: ./test.sh lo hace" >&2
    exit 1
fi
run-clang-tidy -p "$build" -quiet -j "$(nproc)" "^$PROJECT_ROOT/(src|tests|fuzz)/.*\.cpp$"
