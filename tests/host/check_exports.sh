#!/usr/bin/env bash
# The module exports exactly its four functions.
set -euo pipefail
library="$1"
exports=$(nm -D --defined-only "$library" | awk '$2 ~ /^[TtWwDdBbVvRr]$/ {print $3}' | sort)
expected=$(printf '%s\n' CreateKeloMira QRX_CLIENT_PacketData QRX_CLIENT_ParseData ReleaseKeloMira | sort)
if [ "$exports" != "$expected" ]; then
    echo "unexpected dynamic symbols in $library:"
    diff <(echo "$expected") <(echo "$exports") || true
    exit 1
fi
echo "exports: $(echo $exports)"
