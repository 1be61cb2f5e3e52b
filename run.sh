#!/usr/bin/env bash
# Builds the program and starts it with the demo catalogue beside it. Only what it runs is
# built (the program, its catalogue reader and the demo catalogue); ./test.sh builds the rest.
set -euo pipefail
PROJECT_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$PROJECT_ROOT/scripts/packages.sh"

ensure_groups programa
build="$PROJECT_ROOT/build"
# A first configuration leaves the test suite out (it needs the test group's packages);
# ./test.sh turns it on in the same folder.
[ -f "$build/CMakeCache.txt" ] || configure_project "$build" -DBUILD_TESTING=OFF
build_targets "$build" precios-actualizaciones precios-lector precios_demo_catalogue
exec "$PROJECT_ROOT/build/bin/precios-actualizaciones" "$@"
