#!/usr/bin/env bash
# Installs the Debian packages a part of the tool set needs, where they are
# missing: with apt-get as root, through sudo otherwise, and otherwise prints
# the exact command to run. Needs nothing beyond a minimal Debian 12 system
# (apt, dpkg, coreutils); waits for another apt to finish.
#
#   scripts/install-deps.sh demo     the programs, their manuals and the demo
#   scripts/install-deps.sh test     all the tests (and, as root, make fresh-test)
#   scripts/install-deps.sh package  make package: the .deb and its check
#   scripts/install-deps.sh fresh    make fresh-test: a pristine root to run in
set -euo pipefail

demo=(
  cmake g++ make python3 pkg-config
  libsdl2-dev libgif-dev libpng-dev nlohmann-json3-dev libcli11-dev
  console-setup-linux help2man
)
package=(dpkg-dev file)
fresh=(mmdebstrap systemd-container lintian ca-certificates)
tests=(
  "${demo[@]}" "${package[@]}"
  libgtest-dev libbenchmark-dev
  xvfb xdotool imagemagick x11-utils xfonts-base man-db
  clang-14 libclang-rt-14-dev
  emscripten nodejs chromium
  ca-certificates
)
# The web player's tests install puppeteer-core with npm (over HTTPS, hence
# ca-certificates). A node that brings its own npm (not Debian's) must not be
# replaced by Debian's.
command -v npm >/dev/null 2>&1 || tests+=(npm)
# make fresh-test needs root, and so do its tools: as root, the tests bring them.
[ "$(id -u)" -ne 0 ] || tests+=("${fresh[@]}")

case "${1:-test}" in
  demo) packages=("${demo[@]}") ;;
  test) packages=("${tests[@]}") ;;
  package) packages=("${demo[@]}" "${package[@]}") ;;
  fresh) packages=("${fresh[@]}") ;;
  *) echo "usage: $0 [demo|test|package|fresh]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Another apt or dpkg may be running (an unattended upgrade, another shell).
apt=(apt-get -o DPkg::Lock::Timeout=300)
if [ "$(id -u)" -eq 0 ]; then
  "${apt[@]}" update -qq
  "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
elif command -v sudo >/dev/null 2>&1 && { sudo -n true 2>/dev/null || [ -t 0 ]; }; then
  # sudo asks for the password where it needs one and a terminal is there.
  sudo "${apt[@]}" update -qq
  sudo DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "These packages are missing and cannot be installed from here. Run:" >&2
  echo "  sudo apt-get install --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
