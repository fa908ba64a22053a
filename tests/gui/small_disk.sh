#!/usr/bin/env bash
# Mounts (or unmounts) a tmpfs of 256 KiB and maps it as drive Q: of the
# Wine prefix, so that the window tests can fill a real disk half way
# through a write. Mounting needs root (or sudo without a password); where
# neither is to be had it says so and the test that needs the disk skips.
#   small_disk.sh mount|unmount BUILD_FOLDER
set -uo pipefail
action=$1
build=$(cd "$2" && pwd)
prefix=${WINEPREFIX:-$build/wineprefix}
mount_point=$build/small-disk
drive=$prefix/dosdevices/q:

as_root() {
    if [ "$(id -u)" = 0 ]; then "$@"; else sudo -n "$@"; fi
}

unmount() {
    rm -f "$drive"
    if mountpoint -q "$mount_point"; then as_root umount "$mount_point"; fi
}

case $action in
mount)
    unmount
    mkdir -p "$mount_point" "$prefix/dosdevices"
    if as_root mount -t tmpfs -o size=256k,mode=0777 morva-small-disk "$mount_point" 2>/dev/null; then
        ln -sfn "$mount_point" "$drive"
        echo "small disk: 256 KiB tmpfs at $mount_point as Q:"
    else
        echo "small disk: cannot mount a tmpfs here (needs root); the disk-full window test skips"
    fi
    ;;
unmount)
    unmount
    ;;
esac
exit 0
