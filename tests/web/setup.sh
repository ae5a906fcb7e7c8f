# Sourced by tests/web/run.sh and bench/web_page.sh: installs Chromium and Firefox ESR (Debian)
# and the pinned playwright-core and puppeteer-core (npm ci from tests/web's lock file, no browser
# download) into
# build-web-tree/web-tests, and sets web_node_modules to its node_modules folder.
. scripts/install-packages.sh
install_missing_packages "${morvane_web_test_packages[@]}"
# Node comes with Emscripten; npm with it where Node is NodeSource's, else from Debian.
command -v npm >/dev/null || install_missing_packages npm

web_modules_dir=build-web-tree/web-tests
mkdir -p "$web_modules_dir"
cp tests/web/package.json tests/web/package-lock.json "$web_modules_dir/"
if ! cmp -s tests/web/package-lock.json "$web_modules_dir/node_modules/.installed-lock.json" 2>/dev/null; then
  (cd "$web_modules_dir" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  cp tests/web/package-lock.json "$web_modules_dir/node_modules/.installed-lock.json"
fi
web_node_modules=$PWD/$web_modules_dir/node_modules
