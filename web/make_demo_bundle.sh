#!/usr/bin/env bash
# make_demo_bundle.sh KORDEMO SITE_DEMO_DIR: the demo game folder for the page,
# written by the native kordemo at build time, with the list of its files.
set -euo pipefail
kordemo=$1
out=$2
rm -rf "$out"
mkdir -p "$out"
"$kordemo" "$out" >/dev/null
cd "$out"
python3 -c 'import json, os; print(json.dumps(sorted(f for f in os.listdir(".") if f != "files.json")))' > files.json
