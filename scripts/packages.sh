# Sourced by run.sh and test.sh: installs whatever Debian packages of the project's list
# (debian-packages.txt, plus any names given) are missing.
ensure_packages() {
    local list="$PROJECT_ROOT/debian-packages.txt"
    local wanted missing=()
    wanted=$(grep -v -E '^\s*(#|$)' "$list")
    for pkg in $wanted "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo=(sudo)
        else
            echo "Faltan paquetes (${missing[*]}) y no hay permisos de root ni sudo para instalarlos." >&2
            return 1
        fi
    fi
    echo "Instalando paquetes de Debian que faltan: ${missing[*]}"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Configures (first time) and builds incrementally into the given folder.
build_project() {
    local dir="$1"; shift
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake -S "$PROJECT_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    fi
    cmake --build "$dir" --parallel "$(nproc)"
}
