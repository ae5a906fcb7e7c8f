#!/usr/bin/env bash
# The page's Lighthouse scores (Performance, Accessibility, Best Practices) in Debian's Chromium,
# headless, with Lighthouse's own mobile emulation and throttling: build/web/ served by the tests'
# static server on loopback. Prints each score and every audit that does not pass.
#
#   bench/lighthouse.sh [runs]      (default 3; build/web/ comes from scripts/build-web.sh)
# Lighthouse is pinned in bench/lighthouse/package-lock.json and installed into
# build-web-tree/lighthouse; it downloads no browser.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
[ -f build/web/index.html ] || { echo "bench/lighthouse.sh: build/web/ is missing (run scripts/build-web.sh first)" >&2; exit 1; }
. scripts/install-packages.sh
install_missing_packages chromium
command -v npm >/dev/null || install_missing_packages npm

modules=build-web-tree/lighthouse
mkdir -p "$modules"
cp bench/lighthouse/package.json bench/lighthouse/package-lock.json "$modules/"
if ! cmp -s bench/lighthouse/package-lock.json "$modules/node_modules/.installed-lock.json" 2>/dev/null; then
  # npm ci refuses this lock (it misses a package that two of Lighthouse's own dependencies pin
  # differently); install takes the locked versions just the same.
  (cd "$modules" && npm install --no-audit --no-fund --loglevel=error)
  cp bench/lighthouse/package-lock.json "$modules/node_modules/.installed-lock.json"
fi

work=$(mktemp -d)
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
node -e "
const {serve} = require('./tests/web/serve.js');
serve('build/web', 0, (address) => require('fs').writeFileSync('$work/address', address));
" &
server=$!
for _ in $(seq 100); do [ -s "$work/address" ] && break; sleep 0.1; done
address=$(cat "$work/address")

echo "machine: $(nproc) cores, $(uptime | sed 's/.*load/load/')"
for run in $(seq "$runs"); do
  CHROME_PATH=/usr/bin/chromium "$modules/node_modules/.bin/lighthouse" "$address" --quiet \
    --chrome-flags="--headless=new --no-sandbox --disable-gpu --disable-background-networking --disable-component-update --disable-sync --no-first-run" \
    --only-categories=performance,accessibility,best-practices --output=json --output-path="$work/report-$run.json"
  node -e "
const r = require('$work/report-$run.json');
console.log('run $run: ' + Object.values(r.categories).map((c) => c.title + ' ' + Math.round(c.score * 100)).join(', '));
for (const a of Object.values(r.audits)) {
  if (a.score !== null && a.score < 1 && ['binary', 'numeric', 'metricSavings'].includes(a.scoreDisplayMode)) console.log('  ' + a.id + ': ' + a.title + (a.displayValue ? ' (' + a.displayValue + ')' : ''));
}"
done
