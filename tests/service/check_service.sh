#!/usr/bin/env bash
# Checks the bridge's system service as systemd reads it: the unit (its ExecStart pointed at the built program,
# since verify wants the binary), the sysusers file, and the example configuration as kelomira-camera reads it.
# Arguments: the packaging/systemd folder and the built kelomira-camera.
set -euo pipefail
packaging="$1"
camera="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

# verify warns about a value it cannot parse without failing: any output is a fault too.
sed "s|^ExecStart=/usr/bin/kelomira-camera |ExecStart=$camera |" "$packaging/kelomira-bridge@.service" \
    >"$work/kelomira-bridge@.service"
grep -q "^ExecStart=$camera --config /etc/kelomira/bridge/%i.conf$" "$work/kelomira-bridge@.service" ||
    fail "ExecStart does not run /usr/bin/kelomira-camera --config /etc/kelomira/bridge/%i.conf"
output=$(systemd-analyze verify --man=no "$work/kelomira-bridge@front.service" 2>&1) ||
    fail "systemd-analyze verify: $output"
[ -z "$output" ] || fail "systemd-analyze verify: $output"

output=$(systemd-sysusers --dry-run --root="$work/root" "$packaging/kelomira.conf" 2>&1) ||
    fail "systemd-sysusers: $output"
grep -q "kelomira-bridge" <<<"$output" || fail "systemd-sysusers creates no kelomira-bridge: $output"

# Every line of the example is an option the program takes: what stops it is the password file that is not
# on this machine.
set +e
output=$("$camera" --config "$packaging/example.conf" 2>&1)
code=$?
set -e
[ "$code" -ne 0 ] || fail "the example configuration started a camera"
[ "$output" = "kelomira-camera: password file /etc/kelomira/bridge/front.password: cannot be read: No such file or directory" ] ||
    fail "the example configuration: $output"
echo "the service's files are valid"
