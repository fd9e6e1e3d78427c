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
stream_pid=""
trap 'for pid in $camera_pid $stream_pid; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done; rm -rf "$run"' EXIT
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
# A second camera with an RTSP stream, whose face describes the stream's encoder and names it.
"$camera" --password-file "$run/password" --port 0 --onvif-port 0 --onvif-port-file "$run/stream-onvif-port" \
    --rtsp-port 0 --rtsp-port-file "$run/rtsp-port" > "$run/stream-camera.log" 2>&1 &
stream_pid=$!
for _ in $(seq 100); do
    [ -s "$run/stream-onvif-port" ] && [ -s "$run/rtsp-port" ] && break
    sleep 0.05
done
[ -s "$run/stream-onvif-port" ] && [ -s "$run/rtsp-port" ] || { cat "$run/stream-camera.log"; exit 1; }

# One file after another: they share the camera, and a move in one would disturb another's positions.
for file in "$here"/peer*-test.js; do
    ONVIF_PORT=$(cat "$run/onvif-port") DEVICE_PORT=$(cat "$run/port") CAMERA_PASSWORD="$password" \
        STREAM_ONVIF_PORT=$(cat "$run/stream-onvif-port") RTSP_PORT=$(cat "$run/rtsp-port") \
        NODE_PATH="$work/node_modules" node --test "$file"
done
