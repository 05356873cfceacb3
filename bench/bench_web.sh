#!/usr/bin/env bash
# korweb's speed and size (bench_web.mjs) against the native build in $1
# (default build) and the site in build-web/site; skipped until `make web`
# and the web tests' packages (`make test-web`) are there.
set -euo pipefail
source "$(dirname "$0")/bench_setup.sh"
cd "$here/.."
site=${KORWEB_SITE:-build-web/site}
if [ ! -f "$site/korweb.wasm" ] || [ ! -d web/tests/node_modules/puppeteer-core ]; then
  echo "bench_web: skipped: run make web and make test-web first"
  exit 0
fi
node bench/bench_web.mjs "$site" "$build/bin"
