#!/usr/bin/env bash
# Checks the project's own sources: laid out as .clang-format says (clang-format), and
# clang-tidy's findings (.clang-tidy's checks, with the compile commands of the build
# ./test.sh made in build/). Any difference or finding fails.
set -euo pipefail
PROJECT_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$PROJECT_ROOT/scripts/packages.sh"

ensure_groups analisis
cd "$PROJECT_ROOT"
git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'fuzz/*.cpp' 'fuzz/*.h' 'bench/*.cpp' 'bench/*.h' \
    | xargs clang-format --dry-run --Werror
build="$PROJECT_ROOT/build"
if [ ! -f "$build/compile_commands.json" ]; then
    echo "Falta $build/compile_commands.json: ./test.sh lo hace" >&2
    exit 1
fi
run-clang-tidy -p "$build" -quiet -j "$(nproc)" "^$PROJECT_ROOT/(src|tests|fuzz)/.*\.cpp$"
