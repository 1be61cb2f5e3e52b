# Sourced by the project's scripts: installs whatever Debian packages they need.
#
# debian-packages.txt lists them in groups ("[programa]", "[pruebas]", ...).

# ensure_groups GROUP... [-- PACKAGE...]: installs the missing packages of the named
# groups of debian-packages.txt and the packages given after "--".
ensure_groups() {
    local groups=() extra=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do groups+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    extra=("$@")
    local wanted
    wanted=$(awk -v wanted=" ${groups[*]} " '
        /^[[:space:]]*(#|$)/ { next }
        /^\[.*\]$/ { group = substr($0, 2, length($0) - 2); next }
        index(wanted, " " group " ") { print $1 }' "$PROJECT_ROOT/debian-packages.txt")
    install_missing $wanted "${extra[@]}"
}

# ensure_packages [PACKAGE...]: what building and testing the project needs, plus the
# packages given.
ensure_packages() {
    ensure_groups programa pruebas -- "$@"
}

# ensure_build_dependencies: the Build-Depends of debian/control.
ensure_build_dependencies() {
    dpkg-checkbuilddeps "$PROJECT_ROOT/debian/control" >/dev/null 2>&1 && return 0
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
    # A folder with a debian/control is a source apt-get reads the dependencies from.
    as_root env DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -q --no-install-recommends \
        "$PROJECT_ROOT/"
}

# Runs a command as root: directly when root, else through sudo.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "Hace falta ser root o tener sudo para: $*" >&2
        return 1
    fi
}

install_missing() {
    local pkg missing=()
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Instalando paquetes de Debian que faltan: ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# build_project FOLDER [CMAKE ARGUMENT...]: configures and builds everything incrementally
# into the folder.
build_project() {
    local dir="$1"; shift
    configure_project "$dir" "$@"
    cmake --build "$dir" --parallel "$(nproc)"
}

# build_targets FOLDER TARGET...: configures and builds only those targets.
build_targets() {
    local dir="$1"; shift
    configure_project "$dir"
    cmake --build "$dir" --parallel "$(nproc)" --target "$@"
}

# configure_project FOLDER [CMAKE ARGUMENT...]: configures the folder, the first time as a
# RelWithDebInfo build. Every run configures again (a fraction of a second), so that tools
# installed since the last one are found.
configure_project() {
    local dir="$1"; shift
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake -S "$PROJECT_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    else
        cmake -S "$PROJECT_ROOT" -B "$dir" "$@" >/dev/null
    fi
}
