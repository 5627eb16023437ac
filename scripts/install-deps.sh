#!/usr/bin/env bash
# Installs everything the build, the tests and the demo need on a fresh Debian 12 machine.
# Safe to run again: apt-get skips what is already there, and the wine/qemu set-up is idempotent.
set -euo pipefail

SUDO=""
if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi

PACKAGES=(
  # build and test
  build-essential cmake pkg-config git
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  # rate conversion of loop files
  libsoxr-dev
  # editor toolkit: X11 layer, font raster, font
  libx11-dev libstb-dev fonts-liberation2
  # interoperation and pictures
  sox xvfb x11-apps imagemagick
  # third-party hosts and plug-ins that prove the ABI
  ardour lsp-plugins-vst dpf-plugins-vst
  # the LV2 plug-in: headers, lilv (tapir-host's LV2 back end, lv2info/lv2ls/lv2bench), jalv under
  # JACK, and third-party LV2 plug-ins that prove the back end
  lv2-dev liblilv-dev lilv-utils jalv jackd2 lsp-plugins-lv2 ardour-lv2-plugins
  # Windows builds
  g++-mingw-w64-i686 g++-mingw-w64-x86-64
)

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
if [ -x "$(dirname "$0")/install-wine.sh" ]; then
  "$(dirname "$0")/install-wine.sh"
fi
