#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a Debian desktop reads from it: every long option
# a program's --help names is in its manual page, the pages format without warnings, the metainfo and the
# desktop entry validate, and the icon is there at every size. Arguments: the build folder, the AppStream id.
set -euo pipefail
build="$1"
appstream_id="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work/config"
for program in kelomira-viewer kelomira-camera kelomira-demo-host; do
    page="$prefix/share/man/man1/$program.1.gz"
    if [ ! -e "$page" ]; then
        fail "$page was not installed"
        continue
    fi
    warnings=$(zcat "$page" | groff -man -ww -z 2>&1) || true
    [ -z "$warnings" ] || fail "$program.1 formats with warnings: $warnings"
    # The page's source with troff's minus signs and font changes taken out reads as the options are typed.
    zcat "$page" | sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' >"$work/$program.txt"
    # The demo host prints its usage for any option it does not know, --help among them, and exits 2.
    options=$("$prefix/bin/$program" --help 2>&1 | grep -oE -- '--[a-z][a-z0-9-]*' | sort -u) || true
    [ -n "$options" ] || fail "$program --help names no options"
    for option in $options; do
        grep -qE -- "${option}([^a-z0-9-]|$)" "$work/$program.txt" || fail "$program.1 lacks $option"
    done
done

metainfo="$prefix/share/metainfo/$appstream_id.metainfo.xml"
appstreamcli validate --no-net --pedantic "$metainfo" >"$work/appstream.log" 2>&1 ||
    fail "the metainfo is not valid: $(cat "$work/appstream.log")"
launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
desktop-file-validate "$prefix/share/applications/$launchable" || fail "the desktop entry $launchable is not valid"

for size in 16x16 22x22 24x24 32x32 48x48 64x64 128x128 256x256; do
    icon="$prefix/share/icons/hicolor/$size/apps/kelomira-viewer.png"
    [ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = "$size" ] || fail "$icon is missing or not $size"
done
[ -e "$prefix/share/icons/hicolor/scalable/apps/kelomira-viewer.svg" ] || fail "the scalable icon is missing"

[ "$failures" -eq 0 ]
