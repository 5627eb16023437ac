#!/usr/bin/env bash
# Sets up wine for running the Windows builds on a 64-bit Debian 12 machine. Safe to run again.
#
# The 32-bit side of wine is i386 code, which these machines cannot run natively: it runs through
# qemu's user-mode emulator, registered with binfmt_misc for 32-bit x86 ELF files. The flag F makes
# the kernel open the emulator once at registration, so it also works inside other mount namespaces.
# Without wine32-preloader every 32-bit wine start takes over a minute under the emulator.
set -euo pipefail

SUDO=""
if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
APT_OPTS=(-o DPkg::Lock::Timeout=600 -y -qq --no-install-recommends)
PACKAGES=(wine wine64 wine32:i386 wine32-preloader:i386 qemu-user-static binfmt-support)

log() { echo "install-wine: $*" >&2; }

install_packages() {
  local need=() p
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
  done
  [ ${#need[@]} -eq 0 ] && return 0
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    log "adding the i386 architecture"
    $SUDO dpkg --add-architecture i386
  fi
  log "installing ${need[*]}"
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install "${APT_OPTS[@]}" "${need[@]}" >/dev/null
}

# The ELF header of a 32-bit x86 executable or shared object, and the mask of the bytes that matter.
I386_MAGIC='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
I386_MASK='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
BINFMT=/proc/sys/fs/binfmt_misc

register_qemu_i386() {
  if [ ! -e "$BINFMT/register" ]; then
    log "mounting binfmt_misc"
    $SUDO mount -t binfmt_misc binfmt_misc "$BINFMT"
  fi
  local entry="$BINFMT/qemu-i386"
  if [ -e "$entry" ] && grep -qx enabled "$entry" && grep -q '^interpreter /usr/bin/qemu-i386-static$' "$entry" \
      && grep -q '^flags: .*F' "$entry"; then
    return 0
  fi
  if [ -e "$entry" ]; then
    log "replacing the qemu-i386 binfmt entry (wrong interpreter, flags or disabled)"
    echo -1 | $SUDO tee "$entry" >/dev/null
  fi
  log "registering qemu-i386-static for 32-bit x86 ELF files"
  printf ':qemu-i386:M::%s:%s:/usr/bin/qemu-i386-static:F\n' "$I386_MAGIC" "$I386_MASK" \
    | $SUDO tee "$BINFMT/register" >/dev/null
}

init_prefix() {
  export WINEDEBUG=-all
  # No Mono or Gecko installer prompts: the plug-in and its host need neither.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  local prefix="${WINEPREFIX:-$HOME/.wine}"
  if [ -f "$prefix/system.reg" ]; then return 0; fi
  log "initialising the wine prefix $prefix"
  wineboot --init >/dev/null 2>&1
  wineserver -w
}

install_packages
register_qemu_i386
init_prefix
log "ready ($(wine --version))"
