#!/usr/bin/env bash
# The desktop integration files, the manual pages and the Debian packaging agree with
# each other and with the project's version:
#   check-files.sh <source folder> <project version>
set -euo pipefail
source_dir="$1" version="$2"
dir="$source_dir/packaging"
fail() { echo "FALLO: $*" >&2; exit 1; }

desktop=("$dir"/*.desktop)
[ ${#desktop[@]} -eq 1 ] || fail "se esperaba una sola entrada de escritorio en $dir"
id="$(basename "${desktop[0]}" .desktop)"
metainfo="$dir/$id.metainfo.xml"
icon="$dir/$id.svg"
[ -f "$metainfo" ] || fail "falta $metainfo"
[ -f "$icon" ] || fail "falta $icon"

key() { sed -n "s/^$1=//p" "${desktop[0]}"; }
[ "$(key Icon)" = "$id" ] || fail "Icon= no es $id"
[ "$(key Exec)" = "precios-actualizaciones" ] || fail "Exec= no es la orden precios-actualizaciones"
[ "$(key Terminal)" = "false" ] || fail "Terminal= no es false"
[ "$(key Categories)" = "Office;Finance;" ] || fail "Categories= no es Office;Finance;"
[ -n "$(key StartupWMClass)" ] || fail "falta StartupWMClass="

grep -q "<id>$id</id>" "$metainfo" || fail "el id de $metainfo no es $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" \
    || fail "$metainfo no lanza $id.desktop"
# The newest release, listed first, is the one being built.
first_release="$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | cut -d'"' -f2)"
[ "$first_release" = "$version" ] || fail "la última versión de $metainfo es $first_release, no $version"

grep -q 'viewBox="0 0 48 48"' "$icon" || fail "el icono no tiene viewBox 0 0 48 48"

# The package is the version being built; its newest changelog entry names it.
changelog_version="$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)"
[ "$changelog_version" = "$version" ] \
    || fail "debian/changelog es de la versión $changelog_version, no $version"

# Each command has its manual page, of its own name and this version, which man reads
# without a warning (as lintian does).
for command in precios-actualizaciones precios-catalogo; do
    page="$source_dir/docs/$command.1"
    [ -f "$page" ] || fail "falta la página de manual $page"
    header="$(grep -m 1 '^\.TH ' "$page")"
    [[ "$header" == ".TH ${command^^} 1 "*"\"precios-actualizaciones $version\""* ]] \
        || fail "la cabecera de $page no es la de $command(1), versión $version: $header"
    warnings="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
        man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)"
    [ -z "$warnings" ] || fail "man avisa de $page: $warnings"
done
echo "Archivos de integración coherentes ($id, versión $version)"
