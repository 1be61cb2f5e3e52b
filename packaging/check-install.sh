#!/usr/bin/env bash
# Installs a built tree the way an administrator would and checks the layout:
#   check-install.sh <build folder> <application id> <source folder> [helper...]
# Helpers are executables the program starts from its own folder, with no bin/ link.
# Three installs into a temporary folder: with --prefix, with --prefix holding a space
# (the desktop entry's Exec must be quoted), and with DESTDIR under the configured prefix
# (nothing may land outside that prefix).
set -euo pipefail
build="$1" id="$2" source="$3"
shift 3
helpers=("$@")
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FALLO: $*" >&2; exit 1; }
executables=(precios-actualizaciones precios-catalogo)

check_prefix() {
    local prefix="$1" expected_exec="$2"
    for executable in "${executables[@]}"; do
        [ -f "$prefix/$executable" ] && [ -x "$prefix/$executable" ] \
            || fail "$prefix/$executable no está o no es ejecutable"
        [ "$(readlink "$prefix/bin/$executable")" = "../$executable" ] \
            || fail "$prefix/bin/$executable no enlaza con ../$executable"
        [ "$(readlink -f "$prefix/bin/$executable")" = "$(readlink -f "$prefix/$executable")" ] \
            || fail "$prefix/bin/$executable no lleva al ejecutable"
    done
    for helper in "${helpers[@]}"; do
        [ -f "$prefix/$helper" ] && [ -x "$prefix/$helper" ] \
            || fail "$prefix/$helper no está o no es ejecutable"
        [ ! -e "$prefix/bin/$helper" ] || fail "$helper no debe tener enlace en bin/"
    done
    local desktop="$prefix/share/applications/$id.desktop"
    [ -f "$desktop" ] || fail "falta $desktop"
    desktop-file-validate "$desktop" || fail "$desktop no es válida"
    local exec_line
    exec_line="$(sed -n 's/^Exec=//p' "$desktop")"
    [ "$exec_line" = "$expected_exec" ] || fail "Exec=$exec_line; se esperaba Exec=$expected_exec"
    [ -f "$prefix/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "falta el icono"
    [ -f "$prefix/share/metainfo/$id.metainfo.xml" ] || fail "faltan los metadatos AppStream"
    [ -f "$prefix/share/doc/precios-actualizaciones/LICENSE" ] || fail "falta la licencia"
    [ -f "$prefix/share/man/man1/precios-catalogo.1" ] || fail "falta la página de manual de precios-catalogo"
    # The catalogue is the administrator's: an install never brings or replaces one.
    if find "$prefix" -iname '*.mdb*' | grep -q .; then
        fail "la instalación trae un catálogo: $(find "$prefix" -iname '*.mdb*')"
    fi
    # The system's places are the package's alone.
    [ ! -e "$prefix/usr" ] || fail "una instalación normal no debe escribir usr/"
}

prefix="$work/prefijo"
cmake --install "$build" --prefix "$prefix" >/dev/null
check_prefix "$prefix" "$prefix/precios-actualizaciones"

# The administrator's catalogue goes beside the program; the command in bin/ finds it
# there through its symlink, and installing again leaves it as it was.
gzip -dc "$source/catalogues/ejemplo.mdb.gz" >"$prefix/Precios_actualizaciones.mdb"
cp "$prefix/Precios_actualizaciones.mdb" "$work/catalogo.mdb"
output="$("$prefix/bin/precios-catalogo")" || fail "precios-catalogo no ha terminado bien"
grep -qF "Catálogo: $prefix/Precios_actualizaciones.mdb" <<<"$output" \
    || fail "precios-catalogo no ha leído el catálogo de $prefix: $(head -n 3 <<<"$output")"
cmake --install "$build" --prefix "$prefix" >/dev/null
cmp -s "$prefix/Precios_actualizaciones.mdb" "$work/catalogo.mdb" \
    || fail "instalar de nuevo ha cambiado el catálogo"

prefix="$work/con espacio"
cmake --install "$build" --prefix "$prefix" >/dev/null
check_prefix "$prefix" "\"$prefix/precios-actualizaciones\""

configured="$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")"
[ -n "$configured" ] || fail "no se encuentra CMAKE_INSTALL_PREFIX en $build/CMakeCache.txt"
root="$work/raiz"
DESTDIR="$root" cmake --install "$build" >/dev/null
check_prefix "$root$configured" "$configured/precios-actualizaciones"
outside="$(cd "$root" && find . \( -type f -o -type l \) | grep -v -F "./${configured#/}/" || true)"
[ -z "$outside" ] || fail "archivos fuera de $configured: $outside"

echo "Instalación correcta en $configured y con --prefix"
