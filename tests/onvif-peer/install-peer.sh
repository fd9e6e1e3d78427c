#!/usr/bin/env bash
# Installs the pinned peer client (the npm package "onvif") into WORK/node_modules: npm ci, its cache in WORK
# too, so a second run needs no network.
# Usage: install-peer.sh WORK
set -euo pipefail
work="$1"
here=$(cd "$(dirname "$0")" && pwd)

mkdir -p "$work"
cp "$here/package.json" "$here/package-lock.json" "$work/"
if ! cmp -s "$here/package-lock.json" "$work/node_modules/.package-lock.json.installed" 2>/dev/null; then
    (cd "$work" && npm ci --cache "$work/npm-cache" --prefer-offline --no-audit --no-fund --loglevel=error)
    cp "$here/package-lock.json" "$work/node_modules/.package-lock.json.installed"
fi
