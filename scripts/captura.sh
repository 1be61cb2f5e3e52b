#!/usr/bin/env bash
# Makes docs/ventana.png: the window on the demo catalogue, under Spanish regional
# settings, on an X server of its own.
set -euo pipefail
PROJECT_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$PROJECT_ROOT/scripts/packages.sh"

ensure_packages
build_project "$PROJECT_ROOT/build"
cmake --build "$PROJECT_ROOT/build" --target captura-ventana

LANG=es_ES.UTF-8 LC_ALL= QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$PROJECT_ROOT/build/bin/captura-ventana" "$PROJECT_ROOT/build/bin" "$PROJECT_ROOT/docs/ventana.png"
echo "docs/ventana.png"
