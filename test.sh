#!/usr/bin/env bash
# Builds the project and runs every test. Window tests need an X server: without a
# display the whole run goes under xvfb-run.
set -euo pipefail
PROJECT_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$PROJECT_ROOT/scripts/packages.sh"

ensure_packages
build_dir="$PROJECT_ROOT/build"
build_project "$build_dir"

ctest_cmd=(ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)")
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "${ctest_cmd[@]}"
fi
exec "${ctest_cmd[@]}"
