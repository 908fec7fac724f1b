#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Velkan developers
#
# Boots a virtual PC with a standard parallel port (QEMU's PC machine: I/O
# 0x378, IRQ 7) on the installed Debian kernel, whose parport, parport_pc and
# ppdev modules drive it, and runs one command inside it as root. The host's
# root is the virtual PC's root, read-only through 9p, with proc, sys, dev and
# a writable /tmp of its own, so the command sees the build folder at the same
# path (one below /tmp is bound back in over that /tmp). Its output comes back on the serial console; the script ends with the
# command's status.
# Usage: vm_run.sh BUILD_DIR NAME COMMAND [ARG...]
# The initramfs is built into BUILD_DIR/vm/NAME/. VELKAN_VM_TIMEOUT (seconds,
# default 600) bounds the whole boot and run.
# VELKAN_VM_DISK names an image file (ext4 made by the caller) that becomes
# the virtual PC's own virtio disk, mounted at /tmp/vm-disk with the options
# in VELKAN_VM_DISK_OPTIONS; the command finds that path in
# VELKAN_VM_DISK_MOUNT. VELKAN_VM_PIDFILE names a file that gets QEMU's
# process id, for a caller that ends the virtual PC from outside (a power cut).
set -euo pipefail

build=$(cd "${1:?usage: vm_run.sh BUILD_DIR NAME COMMAND [ARG...]}" && pwd)
name=${2:?usage: vm_run.sh BUILD_DIR NAME COMMAND [ARG...]}
shift 2
(($#)) || { echo "vm_run: no command given" >&2; exit 2; }
fail() { echo "vm_run ($name): FAIL: $*"; exit 1; }

for tool in qemu-system-x86_64 busybox cpio gzip; do
    command -v "$tool" >/dev/null ||
        fail "$tool is missing; install the packages in vm_packages (scripts/common.sh), as bash scripts/test does"
done

# The newest installed kernel that has its modules.
kernel='' modules=''
for candidate in $(printf '%s\n' /boot/vmlinuz-* | sort -rV); do
    version=${candidate#/boot/vmlinuz-}
    if [[ -r $candidate && -f /lib/modules/$version/modules.dep ]]; then
        kernel=$candidate modules=/lib/modules/$version
        break
    fi
done
[[ -n $kernel ]] || fail "no readable /boot/vmlinuz-* with its /lib/modules/*; install linux-image-amd64"

# The 9p file system over virtio first, to reach the host's root; then the
# parallel port drivers.
module_names=(virtio_ring virtio virtio_pci_legacy_dev virtio_pci_modern_dev virtio_pci
    netfs fscache 9pnet 9pnet_virtio 9p parport parport_pc ppdev)
# With a disk of its own: the virtio block driver and ext4 with what it needs.
disk=${VELKAN_VM_DISK:-}
if [[ -n $disk ]]; then
    [[ -f $disk ]] || fail "no disk image at $disk"
    disk=$(cd "$(dirname "$disk")" && pwd)/$(basename "$disk")
    module_names+=(virtio_blk crc16 mbcache crc32c_generic jbd2 ext4)
fi

root=$build/vm/$name
rm -rf "$root"
mkdir -p "$root"/tree/{bin,dev,proc,sys,host,modules}
cp "$(command -v busybox)" "$root/tree/bin/busybox"
for module in "${module_names[@]}"; do
    # modules.dep names each module's file; a module built into the kernel has none.
    file=$(awk -F: -v m="$module" '{ n = $1; sub(/.*\//, "", n); sub(/\.ko.*/, "", n);
        gsub(/-/, "_", n); if (n == m) { print $1; exit } }' "$modules/modules.dep")
    if [[ -z $file ]]; then
        grep -Eq "/${module//_/[-_]}\.ko" "$modules/modules.builtin" 2>/dev/null ||
            fail "module $module is neither in $modules nor built into the kernel"
        continue
    fi
    case $file in
    *.ko) cp "$modules/$file" "$root/tree/modules/$module.ko" ;;
    *.ko.xz) xz -dc "$modules/$file" >"$root/tree/modules/$module.ko" ;;
    *.ko.zst) zstd -qdc "$modules/$file" >"$root/tree/modules/$module.ko" ;;
    *) fail "module file of an unknown kind: $file" ;;
    esac
    echo "$module" >>"$root/tree/modules/order"
done

# The guest mounts a /tmp of its own over the host's; a source or build folder
# below /tmp (a clone made there) is bound back in at the same path.
source_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
: >"$root/tree/binds"
for dir in "$source_root" "$build"; do
    case $dir in /tmp/*) printf '%s\n' "${dir#/tmp/}" >>"$root/tree/binds" ;; esac
done

# The command, run from the build folder as root in the host's root.
{
    printf 'cd %q\n' "$build"
    [[ -z $disk ]] || printf 'export VELKAN_VM_DISK_MOUNT=/tmp/vm-disk\n'
    printf 'exec'
    printf ' %q' "$@"
    printf '\n'
} >"$root/tree/job.sh"

cat >"$root/tree/init" <<'INIT'
#!/bin/busybox sh
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
for module in $(cat /modules/order); do
    insmod "/modules/$module.ko" || echo "vm: insmod $module failed"
done
ended() {
    echo "VELKAN-VM-STATUS $1"
    poweroff -f
}
mount -t 9p -o trans=virtio,version=9p2000.L,msize=262144,cache=loose,ro host /host || ended 125
mount -t proc proc /host/proc
mount -t sysfs sys /host/sys
mount -t devtmpfs dev /host/dev
mkdir -p /host/dev/pts /host/dev/shm
mount -t devpts devpts /host/dev/pts
mount -t tmpfs shm /host/dev/shm
mkdir -p /hosttmp
mount -o bind /host/tmp /hosttmp
mount -t tmpfs tmp /host/tmp
while read -r folder; do
    mkdir -p "/host/tmp/$folder"
    mount -o bind "/hosttmp/$folder" "/host/tmp/$folder" || ended 125
done </binds
mount -t tmpfs run /host/run
if [ -e /disk_options ]; then
    mkdir -p /host/tmp/vm-disk
    mount -t ext4 -o "$(cat /disk_options)" /dev/vda /host/tmp/vm-disk || ended 125
fi
ip link set lo up 2>/dev/null
cp /job.sh /host/tmp/vm-job.sh
chroot /host /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/tmp LANG=C.UTF-8 TERM=dumb /bin/bash /tmp/vm-job.sh </dev/console >/dev/console 2>&1
ended $?
INIT
chmod +x "$root/tree/init"
[[ -z $disk ]] || printf '%s\n' "${VELKAN_VM_DISK_OPTIONS:-defaults}" >"$root/tree/disk_options"
(cd "$root/tree" && find . | cpio -o -H newc --quiet | gzip -1) >"$root/initramfs.gz"

accel=tcg
[[ -r /dev/kvm && -w /dev/kvm ]] && accel=kvm
log=$root/console.log
echo "vm_run ($name): booting $kernel with QEMU ($accel)"
status=0
timeout --kill-after=10 "${VELKAN_VM_TIMEOUT:-600}" qemu-system-x86_64 \
    -machine pc,accel="$accel" -smp 2 -m 1024 \
    -display none -vga none -monitor none -serial stdio -parallel null -no-reboot \
    -kernel "$kernel" -initrd "$root/initramfs.gz" \
    -append "console=ttyS0 quiet loglevel=3 panic=-1 rdinit=/init" \
    -virtfs local,path=/,mount_tag=host,security_model=none,readonly=on,multidevs=remap \
    ${disk:+-drive "file=$disk,format=raw,if=virtio,cache=writeback"} \
    ${VELKAN_VM_PIDFILE:+-pidfile "$VELKAN_VM_PIDFILE"} \
    </dev/null 2>"$root/qemu.log" | sed -u 's/\r$//' | tee "$log" || status=$?
((status == 0)) || { cat "$root/qemu.log"; fail "QEMU ended with status $status (124: timed out)"; }
guest_status=$(sed -n 's/^VELKAN-VM-STATUS \([0-9]*\)$/\1/p' "$log" | tail -n 1)
[[ -n $guest_status ]] || { cat "$root/qemu.log"; fail "the virtual PC stopped without the command's status"; }
exit "$guest_status"
