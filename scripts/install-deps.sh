#!/usr/bin/env bash
# Installs what Curly Tapir needs on a fresh Debian 12 machine, by group:
#   scripts/install-deps.sh demo   the plug-in, tapir-host and the demo (no tests, no Windows, no Ardour)
#   scripts/install-deps.sh test   everything: the demo's set plus tests, third-party hosts, wine, mingw
# Without an argument it installs the test group. Safe to run again: apt-get skips what is already
# there, and the wine/qemu set-up is idempotent.
set -euo pipefail

GROUP=${1:-test}
case "$GROUP" in
  demo | test) ;;
  *) echo "usage: $0 [demo|test]" >&2; exit 2 ;;
esac

SUDO=""
if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi

# The demo: build the plug-in and tapir-host, render, draw the pictures.
DEMO_PACKAGES=(
  build-essential cmake pkg-config
  # rate conversion of loop files
  libsoxr-dev
  # editor toolkit: X11 layer, font raster and PNG files, font
  libx11-dev libstb-dev fonts-liberation2
  # the LV2 plug-in's headers and lilv (tapir-host's LV2 back end)
  lv2-dev liblilv-dev
  # the editor painted in a virtual display, the demo picture converted to PNG
  xvfb imagemagick
)
# The tests on top of the demo's set.
TEST_PACKAGES=(
  git
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  # interoperation and pictures
  sox x11-apps
  # third-party hosts and plug-ins that prove the ABI
  ardour lsp-plugins-vst dpf-plugins-vst
  # lv2info/lv2ls/lv2bench, jalv under JACK, and third-party LV2 plug-ins that prove the back end
  lilv-utils jalv jackd2 lsp-plugins-lv2 ardour-lv2-plugins
  # sord_validate: the bundle checked against the LV2 standard's own Turtle (lv2-dev ships it)
  sordi
  # Windows builds
  g++-mingw-w64-i686 g++-mingw-w64-x86-64
)
PACKAGES=("${DEMO_PACKAGES[@]}")
if [ "$GROUP" = test ]; then PACKAGES+=("${TEST_PACKAGES[@]}"); fi

need=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "install-deps: installing ${need[*]}" >&2
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

# wine for the Windows builds (32-bit side through qemu user-mode emulation)
if [ "$GROUP" = test ] && [ -x "$(dirname "$0")/install-wine.sh" ]; then
  "$(dirname "$0")/install-wine.sh"
fi
