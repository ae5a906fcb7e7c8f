#!/usr/bin/env bash
# Runs the browser tests on build/web/ against the native build given as the first argument
# (build/ by default), which holds the program and the show's data, in Chromium and in Firefox
# ESR. The browsers, playwright-core and puppeteer-core are installed first (tests/web/setup.sh).
# Usage: tests/web/run.sh [native-build-dir]
set -euo pipefail
cd "$(dirname "$0")/../.."
native=$(realpath "${1:-build}")
. tests/web/setup.sh

shots=build-web-tree/web-shots
mkdir -p "$shots"
MORVANE_WEB_DIR=$PWD/build/web MORVANE_NATIVE_DIR=$native MORVANE_WEB_SHOTS=$PWD/$shots \
  NODE_PATH=$web_node_modules node --test --test-concurrency=1 tests/web/web_show.test.js tests/web/web_timeline.test.js tests/web/web_worker.test.js \
  tests/web/web_audit.test.js tests/web/web_firefox.test.js
