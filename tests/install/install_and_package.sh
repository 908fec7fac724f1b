#!/usr/bin/env bash
# Installs the built tree into a temporary DESTDIR and checks that the program,
# its icons, desktop entry and manual page land in their places and are valid;
# then builds the Debian package and checks that it holds the same files.
# Usage: install_and_package.sh BUILD_DIR
set -euo pipefail

build=$(cd "${1:?usage: install_and_package.sh BUILD_DIR}" && pwd)

missing=()
for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate lexgrog groff; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if ((${#missing[@]})); then
    echo "install: skipped, missing ${missing[*]} (bash scripts/test installs them)"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "install: FAIL: $*"
    failures=$((failures + 1))
}

files=(
    usr/bin/velkan
    usr/share/applications/velkan.desktop
    usr/share/man/man1/velkan.1
    usr/share/icons/hicolor/scalable/apps/velkan.svg
)
for size in 16 32 48 64 128 256; do
    files+=("usr/share/icons/hicolor/${size}x${size}/apps/velkan.png")
done

# --- cmake --install into a DESTDIR
root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log" ||
    { cat "$work/install.log"; fail "cmake --install failed"; exit 1; }
for file in "${files[@]}"; do
    [[ -f $root/$file ]] || fail "not installed: /$file"
done
[[ -x $root/usr/bin/velkan ]] || fail "/usr/bin/velkan is not executable"
version=$("$root/usr/bin/velkan" --version) || fail "the installed program does not run"
[[ $version =~ ^velkan\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed '$version'"

desktop-file-validate "$root/usr/share/applications/velkan.desktop" ||
    fail "desktop-file-validate rejects the desktop entry"
grep -qx 'Exec=velkan' "$root/usr/share/applications/velkan.desktop" || fail "Exec is not velkan"
grep -qx 'Icon=velkan' "$root/usr/share/applications/velkan.desktop" || fail "Icon is not velkan"

lexgrog "$root/usr/share/man/man1/velkan.1" >/dev/null || fail "lexgrog finds no name line"
warnings=$(LC_ALL=C.UTF-8 groff -k -man -Tutf8 -ww -z "$root/usr/share/man/man1/velkan.1" 2>&1)
[[ -z $warnings ]] || fail "groff warns about the manual page:"$'\n'"$warnings"

for size in 16 32 48; do
    picture=$root/usr/share/icons/hicolor/${size}x${size}/apps/velkan.png
    [[ -f $picture ]] || continue
    # PNG header: width and height as 32-bit big-endian numbers at bytes 16..23.
    read -r width height < <(od -An -tu1 -j16 -N8 "$picture" |
        awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
    [[ "$width $height" == "$size $size" ]] || fail "${size}x${size} icon is ${width}x${height}"
done

# --- cpack -G DEB
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack -G DEB failed"; exit 1; }
shopt -s nullglob
packages=("$work"/package/velkan_*.deb)
((${#packages[@]} == 1)) || { cat "$work/cpack.log"; fail "expected one velkan_*.deb"; exit 1; }
package=${packages[0]}

listing=$(dpkg-deb -c "$package" | awk '{ print $NF }')
for file in "${files[@]}"; do
    grep -qx "\./$file" <<<"$listing" || fail "the package lacks /$file"
done
[[ $(dpkg-deb -f "$package" Package) == velkan ]] || fail "package name is not velkan"
[[ $(dpkg-deb -f "$package" Section) == electronics ]] || fail "section is not electronics"
[[ -n $(dpkg-deb -f "$package" Maintainer) ]] || fail "no maintainer"
depends=$(dpkg-deb -f "$package" Depends)
[[ $depends == *libqt6widgets6* ]] || fail "Depends lacks the Qt widgets library: '$depends'"

if ((failures)); then
    echo "--- package listing:"
    echo "$listing"
    exit 1
fi
echo "install: OK: ${#files[@]} files installed and packaged in $(basename "$package")"
