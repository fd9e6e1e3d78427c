# Shared by scripts/run and scripts/test: install missing packages, configure and build into build/.
# Source it; it expects $root to be the repository root.

install_packages() {
    local package command missing=()
    # A line names a package, and may name a command after it: when that command is on the PATH already
    # (Node.js installed some other way, say), the package is not needed.
    while read -r package command; do
        [ -z "$package" ] && continue
        [ -n "$command" ] && command -v "$command" > /dev/null && continue
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done < <(sed -e 's/#.*//' "$root/scripts/packages.txt")
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

build_tree() {
    local build_dir="${1:-$root/build}"
    shift || true
    cmake -S "$root" -B "$build_dir" -G Ninja "$@"
    cmake --build "$build_dir"
}
