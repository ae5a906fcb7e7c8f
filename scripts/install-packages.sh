# Installs the Debian packages that morvane needs to build, test and run, when any is missing.
# Sourced by run.sh and test.sh.

morvane_packages=(
  build-essential cmake pkg-config
  libxmp-dev libsdl2-dev libpulse-dev libpng-dev libcairo2-dev libopenmpt-dev libimagequant-dev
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
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
