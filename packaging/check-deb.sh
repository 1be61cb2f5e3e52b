#!/usr/bin/env bash
# Builds the Debian package of a built tree into a temporary folder and checks what it
# holds and declares:
#   check-deb.sh <build folder> <application id> <version> [helper...]
set -euo pipefail
build="$1" id="$2" version="$3"
shift 3
helpers=("$@")
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FALLO: $*" >&2; exit 1; }
opt=/opt/precios-actualizaciones

cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log" >&2; fail "cpack no ha podido hacer el paquete"; }
deb="$work/precios-actualizaciones_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "cpack no ha dejado $(basename "$deb"): $(ls "$work")"

[ "$(dpkg-deb -f "$deb" Package)" = "precios-actualizaciones" ] || fail "nombre del paquete"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "versión del paquete"
depends="$(dpkg-deb -f "$deb" Depends)"
for needed in libc6 libqt6widgets6 libqt6core6 libmdb; do
    grep -q "$needed" <<<"$depends" || fail "Depends no nombra $needed: $depends"
done

# Exactly the program under /opt and the system integration; no catalogue.
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {sub(/^\.\//, "", $6); print $6 ($7 == "->" ? " -> " $8 : "")}' \
    | sort >"$work/contents"
{
for helper in "${helpers[@]}"; do echo "opt/precios-actualizaciones/$helper"; done
cat <<EOF2
opt/precios-actualizaciones/precios-actualizaciones
opt/precios-actualizaciones/precios-catalogo
usr/bin/precios-actualizaciones -> $opt/precios-actualizaciones
usr/bin/precios-catalogo -> $opt/precios-catalogo
usr/share/applications/$id.desktop
usr/share/doc/precios-actualizaciones/copyright
usr/share/icons/hicolor/scalable/apps/$id.svg
usr/share/man/man1/precios-catalogo.1.gz
usr/share/metainfo/$id.metainfo.xml
EOF2
} | sort >"$work/expected"
diff -u "$work/expected" "$work/contents" || fail "el contenido del paquete no es el esperado"

dpkg-deb -x "$deb" "$work/raiz"
desktop-file-validate "$work/raiz/usr/share/applications/$id.desktop" || fail "entrada de escritorio no válida"
# validate-tree also checks that the metadata, desktop entry and icon fit together.
appstreamcli validate-tree --no-net "$work/raiz" >/dev/null \
    || fail "metadatos AppStream no válidos"
for executable in precios-actualizaciones precios-catalogo "${helpers[@]}"; do
    file "$work/raiz$opt/$executable" | grep -q 'ELF.*executable' || fail "$executable no es un ejecutable ELF"
done
echo "Paquete correcto: $(basename "$deb"), Depends: $depends"
