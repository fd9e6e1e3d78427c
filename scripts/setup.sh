# Shared by scripts/run and scripts/test: install missing packages, configure and build into build/.
# Source it; it expects $root to be the repository root.

# install_packages [LIST]: the packages of LIST (default scripts/packages.txt) that are missing.
install_packages() {
    local list="${1:-$root/scripts/packages.txt}" package command missing=()
    # A line names a package, and may name a command after it: when that command is on the PATH already
    # (Node.js installed some other way, say), the package is not needed.
    while read -r package command; do
        [ -z "$package" ] && continue
        [ -n "$command" ] && command -v "$command" > /dev/null && continue
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done < <(sed -e 's/#.*//' "$list")
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

# take_jobs_argument ARRAY: finds -j N, -jN, --jobs N or --jobs=N among the arguments in the array named ARRAY
# and takes it out. Sets jobs to N, else to CMAKE_BUILD_PARALLEL_LEVEL, else to the number of processors, and
# exports it as CMAKE_BUILD_PARALLEL_LEVEL, which cmake --build reads. Ninja's own default, two jobs more than
# processors, cost a fifth more processor time on two cores: the compilers, up to a gigabyte each, crowd each
# other out of the caches.
take_jobs_argument() {
    local -n arguments="$1"
    local rest=() given=""
    while [ ${#arguments[@]} -gt 0 ]; do
        case "${arguments[0]}" in
            -j | --jobs)
                given="${arguments[1]:-(nothing)}"
                arguments=("${arguments[@]:2}")
                ;;
            -j* | --jobs=*)
                given="${arguments[0]#-j}"
                given="${given#--jobs=}"
                arguments=("${arguments[@]:1}")
                ;;
            *)
                rest+=("${arguments[0]}")
                arguments=("${arguments[@]:1}")
                ;;
        esac
    done
    arguments=("${rest[@]}")
    jobs="${given:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}"
    if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
        echo "-j and CMAKE_BUILD_PARALLEL_LEVEL take a number of jobs, 1 or more, not $jobs" >&2
        exit 2
    fi
    export CMAKE_BUILD_PARALLEL_LEVEL="$jobs"
}

# configure_tree DIR [CMAKE OPTIONS...]: configures DIR with Ninja (again, when it is configured already).
configure_tree() {
    local build_dir="$1"
    shift
    cmake -S "$root" -B "$build_dir" -G Ninja "$@"
}

# build_tree DIR [CMAKE OPTIONS...]: configures DIR and builds everything in it.
build_tree() {
    local build_dir="${1:-$root/build}"
    shift || true
    configure_tree "$build_dir" "$@"
    cmake --build "$build_dir"
}
