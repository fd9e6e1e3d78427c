#!/usr/bin/env bash
# include_order.sh ROOT FOLDER...: every #include "..." in ROOT's sources runs from a folder to itself or to
# one after it in the FOLDER list (. is ROOT itself), and every folder that holds sources is in the list.
# An include is found as the compiler finds it: beside the including file first, then from ROOT.
set -euo pipefail
root="$1"
shift
declare -A rank=()
position=0
for folder in "$@"; do
    rank["$folder"]=$position
    position=$((position + 1))
done

failures=0
while IFS= read -r -d '' file; do
    relative="${file#"$root"/}"
    folder=$(dirname "$relative")
    if [ -z "${rank[$folder]+set}" ]; then
        echo "$relative: its folder $folder is not in the order"
        failures=$((failures + 1))
        continue
    fi
    while IFS= read -r included; do
        if [ -f "$(dirname "$file")/$included" ]; then
            target=$(realpath --relative-to="$root" "$(dirname "$file")/$included")
        elif [ -f "$root/$included" ]; then
            target="$included"
        else
            continue  # another library's header
        fi
        target_folder=$(dirname "$target")
        if [ -z "${rank[$target_folder]+set}" ]; then
            continue
        fi
        if [ "${rank[$target_folder]}" -lt "${rank[$folder]}" ]; then
            echo "$relative includes $target: $folder may include only folders after it"
            failures=$((failures + 1))
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find "$root" \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)

if [ "$failures" -gt 0 ]; then
    echo "$failures include(s) out of order in $root"
    exit 1
fi
echo "includes in order in $root: $*"
