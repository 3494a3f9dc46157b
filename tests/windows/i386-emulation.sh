#!/usr/bin/env bash
# Makes the 32-bit Wine loader start where the kernel does not execute 32-bit
# programs: installs Debian's qemu-user and binfmt-support when missing,
# mounts binfmt_misc when it is not mounted, and registers qemu-i386 as the
# interpreter of 32-bit x86 ELF programs. Says what it found and what it did.
#   tests/windows/i386-emulation.sh [--force]
#   tests/windows/i386-emulation.sh --emulated
# Exit status 0 when the 32-bit loader starts (natively or emulated), 1 when
# it cannot be made to start. --emulated only asks: status 0 when 32-bit
# programs run through qemu-i386 here, 1 when not. --force registers the emulation even where the
# loader starts natively: to run or time the emulated path on such a machine,
# do that inside a private user and mount namespace, so that the registration
# stays there (unshare --user --map-root-user --mount; kernels since 6.7 give
# such a namespace a binfmt_misc of its own).
#
# The registration lives in the kernel only, until the next boot: the format
# is recorded in a scratch administration folder, never in /var/lib/binfmts,
# so that nothing on the machine enables it again at boot.
set -euo pipefail
loader=/usr/lib/wine/wine
qemu=/usr/bin/qemu-i386
binfmt=/proc/sys/fs/binfmt_misc
name=torva-i386
force=0
[ "${1:-}" = --force ] && force=1
if [ "${1:-}" = --emulated ]; then
  # binfmt_misc's handlers come before the kernel's own ELF loader: an enabled
  # entry for qemu-i386 runs every 32-bit program through it.
  for entry in "$binfmt"/*; do
    [ -f "$entry" ] && grep -qx enabled "$entry" 2>/dev/null && grep -q '^interpreter .*qemu-i386' "$entry" && exit 0
  done
  exit 1
fi

starts() { "$loader" --version >/dev/null 2>&1; }

if [ -f "$binfmt/$name" ] && grep -q '^enabled' "$binfmt/$name" && starts; then
  echo "i386 emulation: registered already ($binfmt/$name); the 32-bit Wine loader starts through $qemu"
  exit 0
fi
if [ $force -eq 0 ] && starts; then
  echo "i386 emulation: not needed, this kernel executes 32-bit programs"
  exit 0
fi
if [ ! -x "$loader" ]; then
  echo "i386 emulation: $loader is missing (package wine32:i386)"
  exit 1
fi

missing=()
[ -x "$qemu" ] || missing+=(qemu-user)
command -v update-binfmts >/dev/null 2>&1 || missing+=(binfmt-support)
if [ ${#missing[@]} -gt 0 ]; then
  echo "i386 emulation: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if ! { apt-get update && apt-get install -y --no-install-recommends "${missing[@]}"; }; then
    echo "i386 emulation: could not install ${missing[*]}"
    exit 1
  fi
fi

if [ ! -f "$binfmt/register" ]; then
  if mount -t binfmt_misc binfmt_misc "$binfmt"; then
    echo "i386 emulation: mounted binfmt_misc on $binfmt"
  else
    echo "i386 emulation: cannot mount binfmt_misc on $binfmt"
    exit 1
  fi
fi

# An i386 executable or shared object: ELF class 32, little-endian, machine 3.
# The mask lets the ABI bytes and the type (executable or shared) vary.
# fix-binary: the kernel opens the interpreter now, so that it is found from
# any mount namespace or changed root later.
admin=$(mktemp -d)
trap 'rm -rf "$admin"' EXIT
if [ -f "$binfmt/$name" ]; then
  echo -1 >"$binfmt/$name"  # a disabled or stale entry of ours
fi
if update-binfmts --admindir "$admin" --importdir "$admin" --package torva --install "$name" "$qemu" \
     --magic '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00' \
     --mask '\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff' \
     --fix-binary yes; then
  echo "i386 emulation: registered $qemu for 32-bit x86 programs as $binfmt/$name (update-binfmts)"
else
  echo "i386 emulation: update-binfmts could not register $qemu"
  exit 1
fi

if starts; then
  echo "i386 emulation: the 32-bit Wine loader starts: $("$loader" --version 2>&1)"
  exit 0
fi
echo "i386 emulation: the 32-bit Wine loader still does not start"
exit 1
