#!/usr/bin/env bash
# Installs the Debian package on a fresh Debian 12 and removes it again:
#
#   sudo packaging/test-package.sh [precios-actualizaciones_<version>_<arch>.deb]
#
# A minimal bookworm system is debootstrapped into a temporary folder; inside it the
# package is installed with apt (recommended packages left out, so the declared
# dependencies alone must do), its files are checked, precios-catalogo reads a catalogue
# and the window is started from the desktop entry's Exec line under Xvfb; then the
# package is purged and nothing of it may be left but the administrator's catalogue.
#
# Without an argument the newest package in the project's build folders is taken (and one
# is made in build/ when there is none). Needs root and Debian's package mirror, which is
# read from this machine's apt sources (DEBIAN_MIRROR overrides it). Installs debootstrap
# here when it is missing. The finished base system is kept as a tarball in
# ${XDG_CACHE_HOME:-/var/cache}/precios-actualizaciones for a week, to speed re-runs.
# PRECIOS_KEEP_ROOT=1 keeps the chroot folder (everything is unmounted all the same).
set -euo pipefail
PROJECT_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$PROJECT_ROOT/scripts/packages.sh"

SUITE=bookworm
PACKAGE=precios-actualizaciones
OPT=/opt/precios-actualizaciones
CATALOGUE_NAME=Precios_actualizaciones.mdb

step_started=$SECONDS
step() {
    echo "[$((SECONDS - step_started)) s] == $*"
}
fail() {
    echo "FALLO: $*" >&2
    exit 1
}

[ "$(id -u)" -eq 0 ] || fail "hace falta ser root (debootstrap, chroot, mount): sudo $0 $*"
arch="$(dpkg --print-architecture)"

# --- the package ------------------------------------------------------------------
if [ $# -ge 1 ]; then
    deb="$(readlink -f "$1")"
else
    deb="$(ls -t "$PROJECT_ROOT"/build*/"${PACKAGE}"_*_"$arch".deb 2>/dev/null | head -n 1 || true)"
    if [ -z "$deb" ]; then
        step "No hay paquete hecho: se construye en build/"
        ensure_packages
        build_project "$PROJECT_ROOT/build"
        cmake --build "$PROJECT_ROOT/build" --target package
        deb="$(ls -t "$PROJECT_ROOT"/build/"${PACKAGE}"_*_"$arch".deb | head -n 1)"
    fi
fi
[ -f "$deb" ] || fail "no existe el paquete $deb"
[ "$(dpkg-deb -f "$deb" Package)" = "$PACKAGE" ] || fail "$deb no es el paquete $PACKAGE"
step "Paquete: $deb"

ensure_packages debootstrap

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

# --- the fresh system -----------------------------------------------------------------
root="$(readlink -f "$(mktemp -d "${TMPDIR:-/var/tmp}/precios-paquete.XXXXXX")")"
mounted=()
bootstrap_pid=""
log="$root.log"

kill_root_processes() {
    local pid
    for pid in $(ls /proc | grep -E '^[0-9]+$'); do
        [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$root" ] && kill -KILL "$pid" 2>/dev/null || true
    done
}
cleanup() {
    local status=$?
    set +e
    # A signal may arrive while a step's output goes to the log: speak on the terminal.
    exec 1>&3 2>&4
    if [ -n "$bootstrap_pid" ]; then
        kill -TERM "$bootstrap_pid" 2>/dev/null
        wait "$bootstrap_pid" 2>/dev/null
    fi
    kill_root_processes
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}"
    done
    # An interrupted debootstrap leaves its own mounts (proc, sys) inside.
    local mount_point
    awk -v r="$root/" 'index($2, r) == 1 { print $2 }' /proc/self/mounts | sort -r |
        while read -r mount_point; do
            umount "$mount_point" 2>/dev/null || umount -l "$mount_point"
        done
    # Never delete through a mount that is still there.
    if grep -q " $root/" /proc/self/mounts; then
        echo "Quedan montajes bajo $root; no se borra" >&2
    elif [ "${PRECIOS_KEEP_ROOT:-0}" = 1 ]; then
        echo "Sistema de prueba conservado en $root"
    else
        rm -rf --one-file-system "$root"
    fi
    [ $status -eq 0 ] || { [ -s "$log" ] && { echo "--- últimas líneas de $log:" >&2; tail -n 30 "$log" >&2; }; }
    rm -f "$log"
    exit $status
}
exec 3>&1 4>&2
trap cleanup EXIT
trap 'exit 130' INT TERM

cache_dir="${XDG_CACHE_HOME:-/var/cache}/precios-actualizaciones"
cache="$cache_dir/$SUITE-minbase-$arch.tar.gz"
if [ -f "$cache" ] && [ -n "$(find "$cache" -mtime -7)" ]; then
    step "Sistema base desde la caché $cache"
    tar -C "$root" --numeric-owner -xzf "$cache"
else
    step "debootstrap $SUITE (minbase) en $root"
    timeout --kill-after=10 1800 debootstrap --variant=minbase --arch="$arch" \
        "$SUITE" "$root" "$mirror" >"$log" 2>&1 &
    bootstrap_pid=$!
    wait $bootstrap_pid || fail "debootstrap no ha terminado bien"
    bootstrap_pid=""
    mkdir -p "$cache_dir"
    tar -C "$root" --numeric-owner -czf "$cache.$$.part" . && mv "$cache.$$.part" "$cache"
fi

# apt inside reaches the same mirror, with this machine's settings for it.
{
    echo "deb $mirror $SUITE main"
    echo "deb $mirror $SUITE-updates main"
    [ -z "$security" ] || echo "deb $security $SUITE-security main"
} >"$root/etc/apt/sources.list"
rm -f "$root"/etc/apt/sources.list.d/*
apt-config dump | grep -E '^Acquire::(Check-Valid-Until|Check-Date|https?::Proxy) "' \
    >"$root/etc/apt/apt.conf.d/90maquina" || true
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"

mount -t proc proc "$root/proc" && mounted+=("$root/proc")
if [ ! -c "$root/dev/null" ] || [ ! -c "$root/dev/urandom" ]; then
    mount --bind /dev "$root/dev" && mounted+=("$root/dev")
fi

# Runs a command inside, with a clean environment and a time limit. It runs in the
# background so that an interrupt is handled at once, not when the command ends.
inside() {
    local limit="$1"; shift
    timeout --kill-after=10 "$limit" chroot "$root" /usr/bin/env -i \
        PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@" &
    wait $!
}

step "apt-get update"
inside 600 apt-get update >>"$log" 2>&1 || fail "apt-get update no ha terminado bien"

step "apt install ./$(basename "$deb")"
cp "$deb" "$root/tmp/"
chmod 644 "$root/tmp/$(basename "$deb")"
inside 1200 apt-get install -y --no-install-recommends "/tmp/$(basename "$deb")" >>"$log" 2>&1 \
    || fail "no se ha podido instalar el paquete"
[ "$(inside 30 dpkg-query -W -f='${db:Status-Abbrev}' "$PACKAGE")" = "ii " ] \
    || fail "dpkg no da el paquete por instalado"

# --- what the package put in place ----------------------------------------------------
step "Archivos instalados"
files="$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }')"
dirs="$(dpkg-deb --contents "$deb" | awk '$1 ~ /^d/ { sub(/^\./, "", $6); sub(/\/$/, "", $6); print $6 }')"
while read -r path; do
    [ -e "$root$path" ] || [ -L "$root$path" ] || fail "falta $path"
done <<<"$files"
for command in precios-actualizaciones precios-catalogo; do
    [ "$(inside 30 readlink -f "/usr/bin/$command")" = "$OPT/$command" ] \
        || fail "/usr/bin/$command no lleva a $OPT/$command"
done
# Every executable in the program's folder (the commands and the helpers they start).
while read -r path; do
    [ -x "$root$path" ] || fail "$path no es ejecutable"
    missing="$(inside 30 ldd "$path" | grep 'not found' || true)"
    [ -z "$missing" ] || fail "a $path le faltan bibliotecas: $missing"
    echo "    ldd $path: todas las bibliotecas encontradas"
done < <(grep "^$OPT/" <<<"$files")
desktop="$(grep -E '^/usr/share/applications/[^/]+\.desktop$' <<<"$files")" \
    || fail "el paquete no trae entrada de escritorio"
id="$(basename "$desktop" .desktop)"
for path in "/usr/share/icons/hicolor/scalable/apps/$id.svg" "/usr/share/metainfo/$id.metainfo.xml"; do
    grep -qx "$path" <<<"$files" || fail "el paquete no trae $path"
done
if grep -qi '\.mdb' <<<"$files"; then fail "el paquete trae un catálogo"; fi
# The window cannot open without Qt's xcb platform plugin.
xcb="$(inside 30 find /usr/lib -path '*/qt6/plugins/platforms/libqxcb.so' | head -n 1)"
[ -n "$xcb" ] || fail "falta el complemento de plataforma xcb de Qt"
missing="$(inside 30 ldd "$xcb" | grep 'not found' || true)"
[ -z "$missing" ] || fail "al complemento xcb le faltan bibliotecas: $missing"

# --- the catalogue command ------------------------------------------------------------
# The administrator's catalogue goes beside the program.
if [ -f "$PROJECT_ROOT/build/bin/$CATALOGUE_NAME" ]; then
    cp "$PROJECT_ROOT/build/bin/$CATALOGUE_NAME" "$root$OPT/$CATALOGUE_NAME"
else
    gzip -dc "$PROJECT_ROOT/catalogues/ejemplo.mdb.gz" >"$root$OPT/$CATALOGUE_NAME"
fi
cp "$root$OPT/$CATALOGUE_NAME" "$root/tmp/catalogo-original.mdb"
# Without an argument it reads the catalogue beside its real executable, which it finds
# through the /usr/bin symlink.
step "precios-catalogo (el catálogo de $OPT)"
output="$(inside 60 precios-catalogo 2>>"$log")" || fail "precios-catalogo no ha terminado bien"
grep -qF "$OPT/$CATALOGUE_NAME" <<<"$output" \
    || fail "precios-catalogo no ha leído $OPT/$CATALOGUE_NAME: $(head -n 3 <<<"$output")"
echo "$output" | head -n 12 | sed 's/^/    /'
inside 60 precios-catalogo "/tmp/catalogo-original.mdb" >/dev/null 2>>"$log" \
    || fail "precios-catalogo no lee un catálogo dado por su ruta"

# --- the window, started as the desktop starts it --------------------------------------
step "Ventana desde la entrada de escritorio, bajo Xvfb"
inside 900 apt-get install -y --no-install-recommends xvfb xauth x11-utils >>"$log" 2>&1 \
    || fail "no se ha podido instalar xvfb dentro"
exec_line="$(sed -n 's/^Exec=//p' "$root$desktop" | head -n 1 | sed -E 's/ ?%[a-zA-Z]//g')"
wm_class="$(sed -n 's/^StartupWMClass=//p' "$root$desktop" | head -n 1)"
[ -n "$exec_line" ] || fail "la entrada de escritorio no tiene Exec="
cat >"$root/tmp/ventana.sh" <<'EOF'
# Starts the desktop entry's command, waits for its window and checks it stays up.
# Prints the window's WM_CLASS class.
sh -c "exec $1" >/tmp/ventana.log 2>&1 &
pid=$!
class=""
for _ in $(seq 1 40); do
    class="$(xwininfo -root -tree 2>/dev/null | sed -n 's/.*("[^"]*" "\([^"]*\)").*/\1/p' | head -n 1)"
    [ -n "$class" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.25
done
sleep 2
if ! kill -0 "$pid" 2>/dev/null; then
    echo "La ventana ha terminado:" >&2
    cat /tmp/ventana.log >&2
    exit 1
fi
kill "$pid"
wait "$pid" 2>/dev/null
[ -n "$class" ] || { echo "No ha aparecido ninguna ventana" >&2; cat /tmp/ventana.log >&2; exit 1; }
echo "$class"
EOF
class="$(inside 120 xvfb-run -a -s "-screen 0 1280x1024x24" sh /tmp/ventana.sh "$exec_line")" \
    || fail "la ventana no se ha quedado abierta"
echo "    ventana abierta con WM_CLASS \"$class\""
[ -z "$wm_class" ] || [ "$class" = "$wm_class" ] \
    || fail "StartupWMClass=$wm_class no coincide con la clase de la ventana ($class)"

# --- removal ----------------------------------------------------------------------------
step "apt remove --purge"
inside 600 apt-get remove --purge -y "$PACKAGE" >>"$log" 2>&1 || fail "no se ha podido quitar el paquete"
if inside 30 dpkg-query -W -f='${db:Status-Abbrev}' "$PACKAGE" 2>/dev/null | grep -q '^i'; then
    fail "dpkg aún da el paquete por instalado"
fi
while read -r path; do
    if [ -e "$root$path" ] || [ -L "$root$path" ]; then fail "queda $path"; fi
done <<<"$files"
# A folder of the package may stay only if another package or a file not its own needs it.
while read -r path; do
    [ -n "$path" ] && [ -d "$root$path" ] || continue
    if [ -z "$(ls -A "$root$path")" ] && ! inside 30 dpkg -S "$path" >/dev/null 2>&1; then
        fail "queda la carpeta vacía $path"
    fi
done <<<"$dirs"
# The administrator's catalogue is left alone, and it is all that is left in the folder.
cmp -s "$root$OPT/$CATALOGUE_NAME" "$root/tmp/catalogo-original.mdb" \
    || fail "el catálogo del administrador ha cambiado o desaparecido"
left="$(ls -A "$root$OPT")"
[ "$left" = "$CATALOGUE_NAME" ] || fail "en $OPT queda: $left"
leftovers="$(inside 120 find / -xdev \( -path /proc -o -path /tmp -o -path /dev \) -prune -o \
    -iname '*precios*' -print | grep -v -x -e "$OPT" -e "$OPT/$CATALOGUE_NAME" || true)"
[ -z "$leftovers" ] || fail "quedan restos del paquete: $leftovers"

step "Todo correcto: instalación y eliminación de $(basename "$deb") en Debian $SUITE"
