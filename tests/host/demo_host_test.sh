#!/usr/bin/env bash
# A host that only dlopens the module logs in to a running kelomira-camera: a wrong password makes three
# log-in attempts and fails, the right one succeeds; then it logs out and releases.
set -euo pipefail
bin="$1"
work=$(mktemp -d)
camera_pid=""
cleanup() {
    [ -n "$camera_pid" ] && kill "$camera_pid" 2>/dev/null && wait "$camera_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

echo "demo-password" > "$work/password"
"$bin/kelomira-camera" --port 0 --port-file "$work/port" --password-file "$work/password" \
    --request-log "$work/requests.log" &
camera_pid=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port")

output=$("$bin/kelomira-demo-host" --port "$port" --password-file "$work/password" --try-wrong-password)
echo "$output"
grep -q "wrong password: login failed with error [1-9]" <<<"$output"
grep -q "right password: logged in" <<<"$output"
grep -q "handle released" <<<"$output"

logins=$(grep -c '"method":"login"' "$work/requests.log")
[ "$logins" -eq 4 ] || { echo "expected 3 failed and 1 good log-in, the camera saw $logins"; exit 1; }
grep -q '"method":"logout"' "$work/requests.log" || { echo "no logout reached the camera"; exit 1; }
if grep -q "demo-password" "$work/requests.log"; then echo "the password reached the request log"; exit 1; fi
echo "request log:"; cat "$work/requests.log"
