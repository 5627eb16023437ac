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

# qemu-user (Debian 12: 7.2) reserves the whole span between the lowest and the highest segment
# of a program it loads. Debian's wine preloader keeps its ELF header page at 0x08048000 and its
# code at 0x7d400000, so that span takes 1.9 GB of the 2 GB a 32-bit Windows program has, and
# leaves wine about 110 MB: a plug-in with a minute of loop buffers, or a test that builds two,
# then runs out of memory. Moving the header page next to the code (a copy of the preloader with
# two program headers changed, put in place with dpkg-divert) gives wine its full 2 GB.
PRELOADER=/usr/lib/wine/wine-preloader.static
patch_preloader() {
  [ -f "$PRELOADER" ] || return 0
  # The package's own file: set aside by the diversion once we have replaced it.
  local original="$PRELOADER" patched
  [ -f "$PRELOADER.distrib" ] && original="$PRELOADER.distrib"
  patched=$(mktemp)
  if ! perl -e "$PRELOADER_PATCH" "$original" "$patched" || cmp -s "$patched" "$PRELOADER"; then
    rm -f "$patched"
    return 0  # compact already, or replaced already
  fi
  log "moving the wine preloader's header page next to its code (the emulator's address space)"
  if ! dpkg-divert --list "$PRELOADER" | grep -q .; then
    $SUDO dpkg-divert --local --rename --divert "$PRELOADER.distrib" --add "$PRELOADER" >/dev/null
  fi
  $SUDO install -m 755 "$patched" "$PRELOADER"
  rm -f "$patched"
}
# perl SOURCE DEST: writes DEST with the header page moved; exits 1 when SOURCE needs no change.
PRELOADER_PATCH='
  my ($in, $out) = @ARGV;
  open(my $f, "<:raw", $in) or die "$in: $!"; local $/; my $elf = <$f>; close $f;
  die "not a 32-bit ELF file\n" unless substr($elf, 0, 5) eq "\x7fELF\x01";
  my $phoff = unpack("V", substr($elf, 28, 4));
  my ($phentsize, $phnum) = unpack("v v", substr($elf, 42, 4));
  my @loads;
  for my $i (0 .. $phnum - 1) {
    my $o = $phoff + $i * $phentsize;
    my ($type, $offset, $vaddr, $paddr, $filesz) = unpack("V5", substr($elf, $o, 20));
    push @loads, [$o, $offset, $vaddr, $filesz] if $type == 1;
  }
  @loads = sort { $a->[2] <=> $b->[2] } @loads;
  exit 1 if @loads < 2;
  my ($low, $next) = ($loads[0], $loads[1]);
  # Only a lone first page far below the rest (its header), read from the file start.
  exit 1 unless $low->[1] == 0 && $low->[3] <= 0x1000 && $next->[2] - $low->[2] > 0x10000000;
  my $from = $low->[2];
  my $to = ($next->[2] & ~0xfff) - 0x1000;
  for my $i (0 .. $phnum - 1) {
    my $o = $phoff + $i * $phentsize;
    my $vaddr = unpack("V", substr($elf, $o + 8, 4));
    next unless $vaddr >= $from && $vaddr < $from + 0x1000;
    substr($elf, $o + 8, 8) = pack("V V", $to + $vaddr - $from, $to + $vaddr - $from);
  }
  open(my $g, ">:raw", $out) or die "$out: $!"; print $g $elf; close $g;
'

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
patch_preloader
init_prefix
log "ready ($(wine --version))"
