#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Velkan developers
# Installs the built tree into a temporary DESTDIR and checks that the program,
# its icons, desktop entry, AppStream entry, manual pages and doc files land in
# their places, are valid and carry the program's version; then builds the
# Debian package, checks that it holds the same files and that lintian finds
# nothing to report on it.
# Usage: install_and_package.sh BUILD_DIR
set -euo pipefail

build=$(cd "${1:?usage: install_and_package.sh BUILD_DIR}" && pwd)

missing=()
for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate lexgrog groff lintian appstreamcli \
    readelf; do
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

metainfo=usr/share/metainfo/org.example.velkan.metainfo.xml
files=(
    usr/bin/velkan
    usr/share/applications/velkan.desktop
    "$metainfo"
    usr/share/man/man1/velkan.1.gz
    usr/share/man/de/man1/velkan.1.gz
    usr/share/doc/velkan/copyright
    usr/share/doc/velkan/changelog.gz
    usr/share/lintian/overrides/velkan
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

number=${version#velkan }

entry=$root/usr/share/applications/velkan.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate rejects the desktop entry"
for line in Exec=velkan Icon=velkan Name=Velkan StartupWMClass=velkan StartupNotify=true \
    'GenericName=Parallel Port Output' 'GenericName[de]=Parallelport-Ausgabe'; do
    grep -qxF "$line" "$entry" || fail "the desktop entry lacks '$line'"
done
for key in Comment 'Comment\[de\]' Keywords 'Keywords\[de\]'; do
    grep -qE "^$key=.+" "$entry" || fail "the desktop entry lacks $key"
done

appstreamcli validate --pedantic --no-net "$root/$metainfo" >"$work/appstream.log" 2>&1 ||
    fail "appstreamcli rejects the AppStream entry:"$'\n'"$(cat "$work/appstream.log")"
grep -q "<release version=\"$number\"" "$root/$metainfo" ||
    fail "the AppStream entry's release is not $number"

# Both manual pages: a name line, no groff warning, the program's version, and
# every option of --help.
options=$("$root/usr/bin/velkan" --help | grep -oE -- '--?[a-z]+' | sort -u)
for page in man/man1 man/de/man1; do
    file=$root/usr/share/$page/velkan.1.gz
    [[ -f $file ]] || continue
    [[ $(gzip -l "$file" | awk 'NR == 2 { print $1 }') -gt 0 ]] || fail "$page/velkan.1.gz is empty"
    lexgrog "$file" >/dev/null || fail "lexgrog finds no name line in $page"
    warnings=$(zcat "$file" | LC_ALL=C.UTF-8 groff -k -man -Tutf8 -ww -z 2>&1)
    [[ -z $warnings ]] || fail "groff warns about $page/velkan.1:"$'\n'"$warnings"
    # As a reader sees it, the minus signs and hyphens groff draws read as '-'.
    text=$(zcat "$file" | LC_ALL=C.UTF-8 groff -k -man -Tutf8 -rHY=0 -rLL=200n -P-cbou 2>/dev/null |
        sed 's/\xe2\x88\x92/-/g; s/\xe2\x80\x90/-/g')
    grep -qF "Velkan $number" <<<"$text" || fail "$page/velkan.1 does not carry the version $number"
    for option in $options; do
        grep -qe "$option" <<<"$text" || fail "$page/velkan.1 lacks the option $option"
    done
done

docs=$root/usr/share/doc/velkan
zcat "$docs/changelog.gz" | head -1 | grep -qF "velkan ($number)" ||
    fail "the Debian changelog does not begin with version $number"
grep -qx 'License: MIT' "$docs/copyright" || fail "the copyright file names no MIT licence"
grep -qE "^## $number( |$)" "$(dirname "${BASH_SOURCE[0]}")/../../CHANGELOG.md" ||
    fail "CHANGELOG.md has no entry for $number"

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
[[ $depends == *libxlsxwriter* ]] || fail "Depends lacks the workbook library: '$depends'"
recommends=$(dpkg-deb -f "$package" Recommends)
for font in fonts-liberation2 fonts-urw-base35 qt6-translations-l10n; do
    [[ $recommends == *$font* ]] || fail "Recommends lacks $font: '$recommends'"
done

unpacked=$work/unpacked
dpkg-deb -x "$package" "$unpacked"
readelf -S "$unpacked/usr/bin/velkan" | grep -q '\.comment' && fail "the packaged program has a .comment section"
readelf -d "$unpacked/usr/bin/velkan" | grep -q 'BIND_NOW' || fail "the packaged program is not linked with -z now"

# Every tag lintian has, the informational ones too; only a build without
# optimisation may lack the fortified libc functions.
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
allowed='^$'
[[ $build_type =~ ^(Release|RelWithDebInfo|MinSizeRel)$ ]] || allowed='^I: velkan: hardening-no-fortify-functions '
tags=$(lintian --pedantic --display-info "$package" 2>/dev/null | grep -vE "$allowed" || true)
[[ -z $tags ]] || fail "lintian reports on the package:"$'\n'"$tags"

if ((failures)); then
    echo "--- package listing:"
    echo "$listing"
    exit 1
fi
echo "install: OK: ${#files[@]} files installed and packaged in $(basename "$package")"
