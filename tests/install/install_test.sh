#!/usr/bin/env bash
# Installs the build into a temporary prefix, checks what landed there, and builds a small host against it
# twice, with find_package and with pkg-config; each host logs in to the installed camera simulator and shows
# a panel. The installed viewer must find its module too. Arguments: the build folder, the host's sources,
# and the compiler flags of the build (its sanitizers).
set -euo pipefail
build="$1"
host_source="$2"
flags="${3:-}"
work=$(mktemp -d)
camera_pid=""
cleanup() {
    [ -n "$camera_pid" ] && kill "$camera_pid" 2>/dev/null && wait "$camera_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(dirname "$(find "$prefix" -name libKeloMira.so)")
for file in "$libdir/libMorvane.so" "$libdir/libQrxJsonsdk.so" "$prefix/include/kelomira/KeloMira.h" \
    "$prefix/include/kelomira/Morvane.h" "$prefix/bin/kelomira-viewer" "$prefix/bin/kelomira-camera" \
    "$libdir/pkgconfig/kelomira.pc" "$libdir/cmake/KeloMira/KeloMiraConfig.cmake" \
    "$prefix/share/applications/kelomira-viewer.desktop" \
    "$prefix/share/icons/hicolor/scalable/apps/kelomira-viewer.svg" \
    "$prefix/share/icons/hicolor/128x128/apps/kelomira-viewer.png" \
    "$prefix/share/icons/hicolor/16x16/apps/kelomira-viewer.png" \
    "$prefix/share/icons/hicolor/256x256/apps/kelomira-viewer.png" \
    "$prefix/share/metainfo/org.example.kelomira.viewer.metainfo.xml" \
    "$prefix/share/man/man1/kelomira-viewer.1.gz" "$prefix/share/man/man1/kelomira-camera.1.gz" \
    "$prefix/share/man/man1/kelomira-demo-host.1.gz"; do
    [ -e "$file" ] || fail "$file was not installed"
done
desktop-file-validate "$prefix/share/applications/kelomira-viewer.desktop" || fail "the desktop entry is not valid"

# The tree must work wherever it is: move it before using it.
mv "$prefix" "$work/moved"
prefix="$work/moved"
libdir=${libdir/$work\/prefix/$prefix}

export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
"$prefix/bin/kelomira-viewer" --version | grep -q "kelomira-viewer" || fail "the installed viewer does not run"
"$prefix/bin/kelomira-viewer" --screenshot "$work/viewer.png" --after 100 2>"$work/viewer.err" ||
    fail "the installed viewer did not show its panel: $(cat "$work/viewer.err")"

(umask 077 && echo "installed-host-password" >"$work/password")
"$prefix/bin/kelomira-camera" --port 0 --port-file "$work/port" --password-file "$work/password" &
camera_pid=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
[ -s "$work/port" ] || fail "the installed camera simulator did not start"
port=$(cat "$work/port")

echo "== find_package(KeloMira)"
cmake -S "$host_source" -B "$work/cmake-host" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$work/cmake-host" >/dev/null
"$work/cmake-host/installed-host" "$port" "$work/password"

echo "== pkg-config kelomira"
export PKG_CONFIG_PATH="$libdir/pkgconfig"
[ "$(pkg-config --variable=module kelomira)" -ef "$libdir/libKeloMira.so" ] || fail "the module variable is wrong"
# shellcheck disable=SC2046,SC2086
c++ -std=c++20 $flags "$host_source/main.cpp" -o "$work/pkg-host" $(pkg-config --cflags --libs kelomira Qt6Widgets)
LD_LIBRARY_PATH="$libdir" "$work/pkg-host" "$port" "$work/password"
