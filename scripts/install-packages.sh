# Installs the Debian packages that morvane needs to build, test and run, when any is missing.
# Sourced by run.sh and test.sh.

morvane_packages=(
  build-essential cmake pkg-config
  libxmp-dev libsdl2-dev libx11-dev libpulse-dev libpng-dev libcairo2-dev libopenmpt-dev libimagequant-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  ffmpeg
  fonts-dejavu-core fonts-urw-base35
)

install_missing_packages() {
  local missing=()
  local p
  for p in "${morvane_packages[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "morvane: these packages are missing and sudo is not available: ${missing[*]}" >&2
      return 1
    fi
    sudo=(sudo)
  fi
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
  # The downloaded .deb files stay in apt's cache once installed: with the browsers, Wine and the
  # cross compilers that is gigabytes a small disk needs for the builds.
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 clean
}

# The Debian package (`cmake --build build --target package`: dpkg-shlibdeps from dpkg-dev, and
# `file`, with which CPack finds the programs) and the install tests (lintian, desktop-file-validate,
# appstreamcli, groff).
morvane_package_packages=(dpkg-dev file)
morvane_install_test_packages=(lintian desktop-file-utils appstream groff-base)
# The check of every file's licence and copyright (reuse lint, one of the tests).
morvane_licence_test_packages=(reuse)

# The browser build (scripts/build-web.sh) and its tests: Emscripten and Binaryen, dpkg-dev for
# `apt-get source libxmp`, Chromium and Firefox ESR for the tests (Firefox's real-time test plays on
# a private PulseAudio server). Only the scripts that need them install them.
morvane_web_packages=(emscripten binaryen dpkg-dev)
morvane_web_test_packages=(chromium firefox-esr pulseaudio pulseaudio-utils)

install_web_build_packages() {
  install_missing_packages "${morvane_web_packages[@]}" "$@"
}

# `apt-get source` needs the deb-src lines of Debian 12, which a minimal system lacks; those of its
# security archive too, for the sources of libraries updated there (zlib, libpng).
add_debian_source_lines() {
  local file=/etc/apt/sources.list.d/morvane-deb-src.sources
  local security=/etc/apt/sources.list.d/morvane-deb-src-security.sources
  [ -f "$file" ] && [ -f "$security" ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  [ -f "$file" ] || printf '%s\n' 'Types: deb-src' 'URIs: http://deb.debian.org/debian' 'Suites: bookworm bookworm-updates' \
    'Components: main' 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' | "${sudo[@]}" tee "$file" >/dev/null
  [ -f "$security" ] || printf '%s\n' 'Types: deb-src' 'URIs: http://deb.debian.org/debian-security' \
    'Suites: bookworm-security' 'Components: main' 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' |
    "${sudo[@]}" tee "$security" >/dev/null
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
}

# The arm64 package, cross-built and checked under qemu-user (scripts/check-arm64.sh): the cross
# compilers, pkg-config for arm64, qemu-user, and the arm64 dev packages of the libraries the
# programs link, from Debian's multiarch archive (add_foreign_architecture arm64 first).
morvane_arm64_packages=(
  crossbuild-essential-arm64 pkgconf:arm64 qemu-user
  libxmp-dev:arm64 libsdl2-dev:arm64 libx11-dev:arm64 libpulse-dev:arm64 libpng-dev:arm64 zlib1g-dev:arm64
)

# Lets dpkg and apt take packages of another architecture (arm64); install_missing_packages then
# fetches its lists with the update it makes before installing.
add_foreign_architecture() {
  dpkg --print-foreign-architectures | grep -qx "$1" && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" dpkg --add-architecture "$1"
}

# The Windows programs (scripts/build-win64.sh): Debian's MinGW-w64 cross compilers with POSIX
# threads, dpkg-dev for `apt-get source` of the libraries they link, python3 for the zip, icoutils
# (icotool) for the programs' icon; Wine runs them for the check (scripts/check-win64.sh), xdotool
# types Ctrl+C into Wine's console there.
morvane_win64_packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 dpkg-dev python3
  icoutils)
morvane_win64_test_packages=(wine wine64 xdotool)
