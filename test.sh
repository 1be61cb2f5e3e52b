#!/usr/bin/env bash
# Builds the project and runs every test. Window tests need an X server: without a
# display the whole run goes under xvfb-run.
#   ./test.sh             the normal build, in build/
#   ./test.sh --sanitize  the same suite built with ASan and UBSan, in build-sanitize/
set -euo pipefail
PROJECT_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$PROJECT_ROOT/scripts/packages.sh"

build_dir="$PROJECT_ROOT/build"
cmake_args=()
case "${1:-}" in
    "") ;;
    --sanitize)
        build_dir="$PROJECT_ROOT/build-sanitize"
        cmake_args=(-DPRECIOS_SANITIZE=ON)
        export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
        export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
        export LSAN_OPTIONS="suppressions=$PROJECT_ROOT/tests/lsan.supp:print_suppressions=0"
        ;;
    *) echo "Uso: $0 [--sanitize]" >&2; exit 2 ;;
esac

ensure_packages
# The suite is on even where ./run.sh configured the folder without it; the compile
# commands are for scripts/lint.sh.
build_project "$build_dir" -DBUILD_TESTING=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "${cmake_args[@]}"

ctest_cmd=(ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)")
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "${ctest_cmd[@]}"
fi
exec "${ctest_cmd[@]}"
