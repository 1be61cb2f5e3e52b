#!/usr/bin/env bash
# Builds the program and starts it with the demo catalogue beside it.
set -euo pipefail
PROJECT_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$PROJECT_ROOT/scripts/packages.sh"

ensure_packages
build_project "$PROJECT_ROOT/build"
exec "$PROJECT_ROOT/build/bin/precios-actualizaciones" "$@"
