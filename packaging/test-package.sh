#!/usr/bin/env bash
# Makes the Debian package and checks it with Debian's own tools:
#
#   sudo packaging/test-package.sh
#
# 1. dpkg-buildpackage -b -us -uc, twice, each in a clean copy of the tree (the files git
#    sees, tracked or new, none of the ignored build folders) in a folder of another name:
#    the two builds' .deb files must be byte for byte the same. The first build's files
#    are left in build-deb/.
# 2. What the package holds and declares, and lintian: no error and no warning.
# 3. piuparts on a fresh Debian 12: install, remove and purge, then the upgrade from the
#    1.0.0 package (the CPack package of commit 4558250, built here from the repository's
#    history) to this one, from a 1.0.0 with its catalogue in /opt, without one, and with
#    one in /etc already; and the upgrade from 1.1.0, the last released (dpkg-buildpackage
#    on commit d0e26b4's tree), with its catalogue in /etc; nothing of the package may be
#    left, nothing of the system gone.
#    Its scripts in packaging/piuparts/ check inside the installed system: every library
#    found, the missing catalogue's message, precios-catalogo through /usr/bin as an
#    ordinary user, the window started from the desktop entry's Exec with its WM_CLASS
#    and icon, what the upgrade made of the catalogue, and the catalogue in /etc
#    untouched by the purge.
#
# Needs root, the repository's history and Debian's mirror, which is read from this
# machine's apt sources (DEBIAN_MIRROR overrides it). Installs what it needs: the
# [paquete] group of debian-packages.txt and the build dependencies of debian/control.
# Kept in ${XDG_CACHE_HOME:-/var/cache}/precios-actualizaciones: the base system for a
# week, the 1.0.0 and 1.1.0 packages for good. PRECIOS_KEEP_WORK=1 keeps the working folder.
set -euo pipefail
PROJECT_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$PROJECT_ROOT/scripts/packages.sh"

SUITE=bookworm
PACKAGE=precios-actualizaciones
OLD_COMMIT=4558250
OLD_VERSION=1.0.0
LAST_COMMIT=d0e26b4
LAST_VERSION=1.1.0

started=$SECONDS
step() {
    echo "[$((SECONDS - started)) s] == $*"
}
fail() {
    echo "FALLO: $*" >&2
    exit 1
}

[ "$(id -u)" -eq 0 ] || fail "hace falta ser root (debootstrap, piuparts): sudo $0"
git -C "$PROJECT_ROOT" cat-file -e "$OLD_COMMIT^{commit}" 2>/dev/null \
    || fail "falta el commit $OLD_COMMIT (el paquete $OLD_VERSION) en la historia del repositorio"
git -C "$PROJECT_ROOT" cat-file -e "$LAST_COMMIT^{commit}" 2>/dev/null \
    || fail "falta el commit $LAST_COMMIT (el paquete $LAST_VERSION) en la historia del repositorio"
arch="$(dpkg --print-architecture)"
jobs="$(nproc)"

step "Paquetes de Debian para hacer y probar el paquete"
ensure_groups paquete
ensure_build_dependencies

# --- Debian's mirror, from this machine's apt sources ---------------------------------
# Prints "URI SUITE" for every enabled deb source with the main component, in both the
# one-line (.list) and the deb822 (.sources) formats.
apt_sources() {
    local files=()
    [ -f /etc/apt/sources.list ] && files+=(/etc/apt/sources.list)
    for f in /etc/apt/sources.list.d/*.list; do [ -f "$f" ] && files+=("$f"); done
    [ ${#files[@]} -gt 0 ] && awk '
        $1 == "deb" {
            i = 2
            if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
            uri = $i; suite = $(i + 1)
            for (j = i + 2; j <= NF; j++) if ($j == "main") { print uri, suite; break }
        }' "${files[@]}"
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk '
            function flush(   u, s, n, m, us, ss, k, l) {
                if (types ~ /(^| )deb( |$)/ && comps ~ /(^| )main( |$)/ && tolower(enabled) != "no") {
                    n = split(uris, us, " "); m = split(suites, ss, " ")
                    for (k = 1; k <= n; k++) for (l = 1; l <= m; l++) print us[k], ss[l]
                }
                types = uris = suites = comps = ""; enabled = "yes"
            }
            BEGIN { enabled = "yes" }
            /^[ \t]*#/ { next }
            /^[ \t]*$/ { flush(); next }
            {
                key = tolower($1); sub(/:$/, "", key); $1 = ""; sub(/^ +/, "")
                if (key == "types") types = $0
                else if (key == "uris") uris = $0
                else if (key == "suites") suites = $0
                else if (key == "components") comps = $0
                else if (key == "enabled") enabled = $0
            }
            END { flush() }' "$f"
    done
}
sources="$(apt_sources)"
# The main archive: a source of bookworm itself, else of another Debian release (a
# newer host's mirror serves bookworm too).
mirror="${DEBIAN_MIRROR:-$(awk -v s="$SUITE" '$2 == s { print $1; exit }' <<<"$sources")}"
[ -n "$mirror" ] || mirror="$(awk '$2 ~ /^(bullseye|trixie|forky|duke|sid|stable|testing|unstable)$/ {
    print $1; exit }' <<<"$sources")"
[ -n "$mirror" ] || fail "no se encuentra ninguna réplica de Debian en las fuentes de apt de esta máquina (DEBIAN_MIRROR=...)"
security="$(awk '$2 ~ /-security$/ { print $1; exit }' <<<"$sources")"
step "Réplica de Debian (de las fuentes de apt): $mirror${security:+; seguridad: $security}"

# --- the working folder, and leaving nothing behind -------------------------------------
work="$(readlink -f "$(mktemp -d "${TMPDIR:-/var/tmp}/precios-paquete.XXXXXX")")"
background=()
lintian_dir=""

cleanup() {
    local status=$?
    set +e
    [ -z "$lintian_dir" ] || rm -rf "$lintian_dir"
    local pid
    for pid in "${background[@]}"; do
        kill -TERM "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    # An interrupted debootstrap or piuparts leaves its mounts (proc, bind mounts) inside.
    local mount_point
    awk -v r="$work/" 'index($2, r) == 1 { print $2 }' /proc/self/mounts | sort -r |
        while read -r mount_point; do
            umount "$mount_point" 2>/dev/null || umount -l "$mount_point"
        done
    # Never delete through a mount that is still there.
    if grep -q " $work/" /proc/self/mounts; then
        echo "Quedan montajes bajo $work; no se borra" >&2
    elif [ "${PRECIOS_KEEP_WORK:-0}" = 1 ]; then
        echo "Carpeta de trabajo conservada en $work"
    else
        rm -rf --one-file-system "$work"
    fi
    exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Shows the end of a step's log and stops.
fail_with_log() {
    local log="$1"; shift
    echo "--- últimas líneas de $log:" >&2
    tail -n 40 "$log" >&2
    fail "$*"
}

# --- the base system, made while the packages build -----------------------------------
cache_dir="${XDG_CACHE_HOME:-/var/cache}/precios-actualizaciones"
mkdir -p "$cache_dir"
base="$cache_dir/$SUITE-minbase-eatmydata-$arch.tar.gz"
bootstrap_pid=""
if [ -f "$base" ] && [ -n "$(find "$base" -mtime -7)" ]; then
    step "Sistema base de la caché: $base"
else
    step "debootstrap $SUITE (minbase), mientras se hacen los paquetes"
    timeout --kill-after=10 900 debootstrap --variant=minbase --include=eatmydata \
        --arch="$arch" "$SUITE" "$work/base" "$mirror" >"$work/debootstrap.log" 2>&1 &
    bootstrap_pid=$!
    background+=("$bootstrap_pid")
fi

# --- two builds of the tree -----------------------------------------------------------
# The files git sees, tracked or new and not ignored, as they are in the work tree.
copy_tree() {
    local destination="$1" file
    mkdir -p "$destination"
    git -C "$PROJECT_ROOT" ls-files -z --cached --others --exclude-standard --deduplicate |
        while IFS= read -r -d '' file; do
            if [ -e "$PROJECT_ROOT/$file" ] || [ -L "$PROJECT_ROOT/$file" ]; then
                printf '%s\0' "$file"
            fi
        done |
        tar -C "$PROJECT_ROOT" --null --no-recursion -T - -cf - | tar -C "$destination" -xf -
}

build_package() {
    local tree="$1"
    copy_tree "$tree"
    (cd "$tree" && dpkg-buildpackage -b -us -uc -J"$jobs") >"$tree.log" 2>&1 \
        || fail_with_log "$tree.log" "dpkg-buildpackage no ha terminado bien en $tree"
}

version="$(dpkg-parsechangelog -l "$PROJECT_ROOT/debian/changelog" -S Version)"
first="$work/uno/$PACKAGE-$version"
second="$work/dos/otra-copia"
step "dpkg-buildpackage -b -us -uc en $first"
build_package "$first"
step "dpkg-buildpackage -b -us -uc otra vez, en $second"
build_package "$second"

first_debs="$(cd "$(dirname "$first")" && ls -- *.deb)"
second_debs="$(cd "$(dirname "$second")" && ls -- *.deb)"
[ "$first_debs" = "$second_debs" ] \
    || fail "las dos construcciones no dan los mismos paquetes: $first_debs / $second_debs"
while read -r name; do
    cmp -s "$(dirname "$first")/$name" "$(dirname "$second")/$name" \
        || fail "$name no es idéntico en las dos construcciones (diffoscope los compara)"
done <<<"$first_debs"
step "Construcciones reproducibles: $(tr '\n' ' ' <<<"$first_debs")idénticos byte a byte"

out="$PROJECT_ROOT/build-deb"
rm -rf "$out"
mkdir -p "$out"
cp "$(dirname "$first")"/*.deb "$(dirname "$first")"/*.changes "$(dirname "$first")"/*.buildinfo "$out/"
deb="$out/${PACKAGE}_${version}_${arch}.deb"
changes="$out/${PACKAGE}_${version}_${arch}.changes"
[ -f "$deb" ] || fail "dpkg-buildpackage no ha dejado $(basename "$deb")"

# --- what the package holds and declares ----------------------------------------------
step "Contenido y campos de $(basename "$deb")"
id=local.precios.PreciosActualizaciones
lib=usr/lib/$PACKAGE
[ "$(dpkg-deb -f "$deb" Package)" = "$PACKAGE" ] || fail "nombre del paquete"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "versión del paquete"
depends="$(dpkg-deb -f "$deb" Depends)"
for needed in libc6 libqt6widgets6 libqt6core6 libmdb qt6-translations-l10n fonts-liberation2; do
    grep -q "$needed" <<<"$depends" || fail "Depends no nombra $needed: $depends"
done
# Exactly the program, its links and the desktop, manual and Debian files; no catalogue,
# and no folder of the package outside /usr.
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {sub(/^\.\//, "", $6); print $6 ($7 == "->" ? " -> " $8 : "")}' \
    | sort >"$work/contenido"
sort >"$work/esperado" <<EOF
$lib/Precios_actualizaciones.mdb -> /etc/$PACKAGE/Precios_actualizaciones.mdb
$lib/precios-actualizaciones
$lib/precios-catalogo
$lib/precios-lector
usr/bin/precios-actualizaciones -> ../lib/$PACKAGE/precios-actualizaciones
usr/bin/precios-catalogo -> ../lib/$PACKAGE/precios-catalogo
usr/share/applications/$id.desktop
usr/share/doc/$PACKAGE/README.Debian.gz
usr/share/doc/$PACKAGE/changelog.gz
usr/share/doc/$PACKAGE/copyright
usr/share/icons/hicolor/scalable/apps/$id.svg
usr/share/lintian/overrides/$PACKAGE
usr/share/man/man1/precios-actualizaciones.1.gz
usr/share/man/man1/precios-catalogo.1.gz
usr/share/metainfo/$id.metainfo.xml
EOF
diff -u "$work/esperado" "$work/contenido" || fail "el contenido del paquete no es el esperado"
outside="$(dpkg-deb --contents "$deb" | awk '$1 ~ /^d/ && $6 != "./" && $6 !~ /^\.\/usr\// { print $6 }')"
[ -z "$outside" ] || fail "el paquete trae carpetas fuera de /usr: $outside"
dbgsym="$out/${PACKAGE}-dbgsym_${version}_${arch}.deb"
[ -f "$dbgsym" ] || fail "falta el paquete $(basename "$dbgsym")"
debug_files="$(dpkg-deb --contents "$dbgsym" | grep -c '/usr/lib/debug/.build-id/.*\.debug$' || true)"
[ "$debug_files" = 3 ] || fail "$(basename "$dbgsym") trae $debug_files archivos de depuración, no 3"

dpkg-deb -x "$deb" "$work/raiz"
desktop-file-validate "$work/raiz/usr/share/applications/$id.desktop" || fail "entrada de escritorio no válida"
# validate-tree also checks that the metadata, desktop entry and icon fit together.
appstreamcli validate-tree --no-net "$work/raiz" >/dev/null || fail "metadatos AppStream no válidos"
for executable in precios-actualizaciones precios-catalogo precios-lector; do
    file "$work/raiz/$lib/$executable" | grep -q 'ELF.*pie executable' \
        || fail "$executable no es un ejecutable ELF de posición independiente"
done
echo "    Depends: $depends"

step "lintian $(basename "$changes")"
# As an ordinary user, as lintian asks to be run, on copies in a folder of its own: the
# tree's may lie where that user cannot enter (a clone under /root).
lintian_dir="$(mktemp -d /tmp/precios-lintian.XXXXXX)"
install -m 0644 "$out"/*.deb "$out"/*.buildinfo "$changes" "$lintian_dir/"
chmod 0755 "$lintian_dir"
status=0
(cd "$lintian_dir" && setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=/tmp \
    lintian --fail-on error,warning "$(basename "$changes")") >"$work/lintian.log" 2>&1 || status=$?
rm -rf "$lintian_dir"
lintian_dir=""
[ "$status" -eq 0 ] || { cat "$work/lintian.log" >&2; fail "lintian da errores o avisos"; }
sed 's/^/    /' "$work/lintian.log"

# --- the 1.0.0 package, for the upgrade ---------------------------------------------------
old_deb="$cache_dir/${PACKAGE}_${OLD_VERSION}_${arch}-${OLD_COMMIT}.deb"
if [ -f "$old_deb" ]; then
    step "Paquete $OLD_VERSION de la caché: $old_deb"
else
    step "Paquete $OLD_VERSION: CPack en el commit $OLD_COMMIT"
    old="$work/antiguo"
    mkdir -p "$old/fuente"
    git -C "$PROJECT_ROOT" archive "$OLD_COMMIT" | tar -x -C "$old/fuente"
    # Only the programs it installs, unoptimised: it is only installed and upgraded.
    { cmake -S "$old/fuente" -B "$old/build" -DBUILD_TESTING=OFF &&
      cmake --build "$old/build" --parallel "$jobs" &&
      cmake --build "$old/build" --target package; } >"$old.log" 2>&1 \
        || fail_with_log "$old.log" "no se ha podido hacer el paquete $OLD_VERSION"
    cp "$old/build/${PACKAGE}_${OLD_VERSION}_${arch}.deb" "$old_deb.part"
    mv "$old_deb.part" "$old_deb"
fi

# --- the 1.1.0 package, the last released, for the upgrade from it ------------------------
last_deb="$cache_dir/${PACKAGE}_${LAST_VERSION}_${arch}-${LAST_COMMIT}.deb"
if [ -f "$last_deb" ]; then
    step "Paquete $LAST_VERSION de la caché: $last_deb"
else
    step "Paquete $LAST_VERSION: dpkg-buildpackage en el commit $LAST_COMMIT"
    last="$work/ultimo/$PACKAGE-$LAST_VERSION"
    mkdir -p "$last"
    git -C "$PROJECT_ROOT" archive "$LAST_COMMIT" | tar -x -C "$last"
    (cd "$last" && dpkg-buildpackage -b -us -uc -J"$jobs") >"$work/ultimo.log" 2>&1 \
        || fail_with_log "$work/ultimo.log" "no se ha podido hacer el paquete $LAST_VERSION"
    cp "$work/ultimo/${PACKAGE}_${LAST_VERSION}_${arch}.deb" "$last_deb.part"
    mv "$last_deb.part" "$last_deb"
fi

if [ -n "$bootstrap_pid" ]; then
    step "Esperando a debootstrap"
    wait "$bootstrap_pid" || fail_with_log "$work/debootstrap.log" "debootstrap no ha terminado bien"
    background=()
    tar -C "$work/base" --numeric-owner -czf "$base.$$.part" . && mv "$base.$$.part" "$base"
    rm -rf --one-file-system "$work/base"
fi

# --- piuparts -------------------------------------------------------------------------------
# Four runs at once, each in a chroot of its own: install, remove and purge, then the
# upgrade from 1.0.0 with the administrator's catalogue beside it in /opt; and the upgrade
# alone from a 1.0.0 without a catalogue, from one with a catalogue in /etc already, and
# from 1.1.0 with its catalogue in /etc (PRECIOS_ESCENARIO tells the scripts which).
# piuparts installs the old version from an archive, then upgrades to the new file. Each run bind-mounts folders of its own:
# piuparts takes a file open through another run's mount of the same folder for a
# process left running in its chroot.
step "piuparts: instalación, eliminación y purga; actualización desde $OLD_VERSION (tres casos) y desde $LAST_VERSION"
export PRECIOS_APT_MAQUINA="$(apt-config dump | grep -E '^Acquire::(Check-Valid-Until|Check-Date|https?::Proxy) "' || true)"
piuparts_args=(
    --basetgz="$base" --distribution="$SUITE" --mirror="$mirror"
    --extra-repo="deb $mirror $SUITE-updates main"
    --scriptsdir="$PROJECT_ROOT/packaging/piuparts"
    --tmpdir="$work"
)
[ -z "$security" ] || piuparts_args+=(--extra-repo="deb $security $SUITE-security main")
if grep -q 'Check-Valid-Until "false"' <<<"$PRECIOS_APT_MAQUINA"; then
    piuparts_args+=(--no-check-valid-until)
fi
scenarios=(catalogo-en-opt sin-catalogo catalogo-en-los-dos desde-1.1.0)
declare -A piuparts_pids=()
for scenario in "${scenarios[@]}"; do
    repo="$work/$scenario/archivo"
    datos="$work/$scenario/datos"
    mkdir -p "$repo" "$datos"
    if [ "$scenario" = desde-1.1.0 ]; then
        cp "$last_deb" "$repo/${PACKAGE}_${LAST_VERSION}_${arch}.deb"
    else
        cp "$old_deb" "$repo/${PACKAGE}_${OLD_VERSION}_${arch}.deb"
    fi
    (cd "$repo" && dpkg-scanpackages --multiversion . /dev/null >Packages 2>/dev/null)
    gzip -dc "$PROJECT_ROOT/catalogues/ejemplo.mdb.gz" >"$datos/ejemplo.mdb"
    gzip -dc "$PROJECT_ROOT/catalogues/completo.mdb.gz" >"$datos/completo.mdb"
    extra=(--extra-repo="deb [trusted=yes] file://$repo ./" --bindmount="$repo" --bindmount="$datos")
    [ "$scenario" = catalogo-en-opt ] || extra+=(--no-install-purge-test)
    PRECIOS_ESCENARIO="$scenario" PRECIOS_DATOS="$datos" timeout --kill-after=10 900 \
        piuparts "${piuparts_args[@]}" "${extra[@]}" --log-file="$work/piuparts-$scenario.log" "$deb" \
        >/dev/null 2>&1 &
    piuparts_pids[$scenario]=$!
    background+=($!)
done
failed=""
for scenario in "${scenarios[@]}"; do
    status=0
    wait "${piuparts_pids[$scenario]}" || status=$?
    echo "    -- $scenario:"
    grep -E 'precios: |FALLO|PASS:|FAIL:' "$work/piuparts-$scenario.log" \
        | sed -E 's/^ *[0-9hms.]+ [A-Z]+: //; s/^ +//; s/^/       /' || true
    [ "$status" -eq 0 ] || failed="$scenario"
done
background=()
[ -z "$failed" ] || fail_with_log "$work/piuparts-$failed.log" "piuparts no ha pasado ($failed)"

step "Todo correcto: $(basename "$deb") construido dos veces idéntico, lintian limpio, piuparts superado; paquetes en $out"
