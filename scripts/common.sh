# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Velkan developers
# Shared by scripts/run and scripts/test: the Debian packages the build and the
# tests need, their installation, and configuring and building a build folder.
# Later work adds packages to these lists.

# shellcheck disable=SC2034 # the lists are read by the scripts that source this file
build_packages=(
    cmake g++ make
    qt6-base-dev qt6-base-dev-tools libgl-dev
    fonts-liberation2 fonts-urw-base35 fonts-dejavu-core
    librsvg2-bin
    qt6-translations-l10n
    pkg-config libxlsxwriter-dev zlib1g-dev
)
# shellcheck disable=SC2034
test_packages=(
    xvfb xauth xdotool openbox imagemagick x11-utils
    dpkg-dev desktop-file-utils man-db groff-base lintian appstream
    clang libclang-rt-14-dev
    valgrind
    python3-openpyxl
    sigrok-cli gtkwave
    qt6-gtk-platformtheme
    locales
)
# The locales the writers' tests run under as well (tests/CMakeLists.txt):
# German, the users' own, and Turkish, both with a decimal comma.
# shellcheck disable=SC2034
test_locales=(de_DE tr_TR)
# The virtual PC of the tests labelled vm: QEMU's PC machine with its parallel
# port, booted on the installed Debian kernel (its parport_pc and ppdev
# modules) from a busybox initramfs built at test time; python3-parallel is the
# peer program of the benchmark run there.
# shellcheck disable=SC2034
vm_packages=(
    qemu-system-x86 linux-image-amd64 busybox-static cpio gzip
    python3-parallel
)

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# ensure_packages PACKAGE...: installs those that are not installed yet.
ensure_packages() {
    if ! command -v dpkg-query >/dev/null; then
        echo "Not a Debian system; make sure these are installed: $*" >&2
        return 0
    fi
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    echo "Installing ${missing[*]}"
    local as_root=()
    ((EUID == 0)) || as_root=(sudo)
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y --no-install-recommends "${missing[@]}"
}

# ensure_locales NAME...: generates NAME.UTF-8 for each NAME that is missing.
ensure_locales() {
    local name as_root=()
    ((EUID == 0)) || as_root=(sudo)
    for name in "$@"; do
        locale -a 2>/dev/null | grep -qix "$name\.utf-\?8" && continue
        echo "Generating the locale $name.UTF-8"
        "${as_root[@]}" localedef -i "$name" -f UTF-8 "$name.UTF-8"
    done
}

# build FOLDER [CMAKE_OPTION...]: configures and builds the tree in ROOT/FOLDER.
build() {
    local folder=$root/$1
    shift
    cmake -S "$root" -B "$folder" "$@"
    cmake --build "$folder" -j"$(nproc)"
}
