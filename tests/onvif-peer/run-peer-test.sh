#!/usr/bin/env bash
# Installs the pinned peer client into WORK and runs it against a camera started here with its ONVIF face.
# Usage: run-peer-test.sh KELOMIRA_CAMERA WORK
set -euo pipefail
camera="$1"
work="$2"
here=$(cd "$(dirname "$0")" && pwd)

"$here/install-peer.sh" "$work"

run=$(mktemp -d)
camera_pid=""
trap '[ -n "$camera_pid" ] && kill "$camera_pid" 2>/dev/null || true; wait "$camera_pid" 2>/dev/null || true; rm -rf "$run"' EXIT
password="peer test password"
printf '%s\n' "$password" > "$run/password"
chmod 600 "$run/password"
"$camera" --password-file "$run/password" --port 0 --port-file "$run/port" --onvif-port 0 \
    --onvif-port-file "$run/onvif-port" > "$run/camera.log" 2>&1 &
camera_pid=$!
for _ in $(seq 100); do
    [ -s "$run/onvif-port" ] && break
    sleep 0.05
done
[ -s "$run/onvif-port" ] || { cat "$run/camera.log"; exit 1; }

# One file after another: they share the camera, and a move in one would disturb another's positions.
for file in "$here"/peer*-test.js; do
    ONVIF_PORT=$(cat "$run/onvif-port") DEVICE_PORT=$(cat "$run/port") CAMERA_PASSWORD="$password" \
        NODE_PATH="$work/node_modules" node --test "$file"
done
