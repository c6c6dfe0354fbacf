#!/usr/bin/env bash
# The Debian package made from this build: what it holds, what it depends on, what lintian says,
# and the programs run from a clean root it was unpacked into.
#   debian_package_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack failed"; }
debs=("$work"/out/colvaro_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single colvaro_*.deb"
deb=${debs[0]}
version=$("$build/src/cli/colvaro-cli" --version | cut -d' ' -f2)
[ "$(dpkg-deb -f "$deb" Package)" = colvaro ] || fail "the package is not called colvaro"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
[ "$(basename "$deb")" = "colvaro_${version}_$(dpkg --print-architecture).deb" ] || fail "file name $(basename "$deb")"

# Contents: under /usr only, owned by root, nothing writable by others.
dpkg-deb -c "$deb" >"$work/contents"
awk '{ print $6 }' "$work/contents" | sed 's|^\./||' >"$work/paths"
grep -v -e '^usr/' -e '^$' "$work/paths" && fail "files outside /usr"
for f in usr/bin/colvaro usr/bin/colvaro-cli usr/share/applications/app.colvaro.Colvaro.desktop \
         usr/share/icons/hicolor/scalable/apps/app.colvaro.Colvaro.svg \
         usr/share/icons/hicolor/256x256/apps/app.colvaro.Colvaro.png \
         usr/share/metainfo/app.colvaro.Colvaro.metainfo.xml usr/share/mime/packages/colvaro-qfx.xml \
         usr/share/bash-completion/completions/colvaro-cli usr/share/doc/colvaro/copyright \
         usr/share/doc/colvaro/changelog.gz; do
  grep -qxF "$f" "$work/paths" || fail "the package lacks /$f"
done
awk '$2 != "root/root" { print }' "$work/contents" | grep . && fail "files not owned by root"
awk '$1 ~ /^.......w/ && $1 !~ /^l/ { print }' "$work/contents" | grep . && fail "files writable by others"

# Depends: the libraries the programs link, as dpkg-shlibdeps found them.
depends=$(dpkg-deb -f "$deb" Depends)
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//')
for lib in libc6 libstdc++6 libicu72 libzip4 libexpat1 libssl3 libqt6core6 libqt6gui6 libqt6widgets6 libqt6dbus6; do
  grep -qxF "$lib" <<<"$names" || fail "Depends lacks $lib: $depends"
done

# lintian: no errors (the warnings left are listed in docs/packaging.md).
lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log"; fail "lintian reports errors"; }
grep '^E:' "$work/lintian.log" && fail "lintian reports errors"

# A clean root: dpkg installs the package into an empty system (its libraries are this machine's,
# so Depends are not resolved there), the programs run from it, and removing it leaves nothing.
root="$work/root"
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --force-depends --force-not-root --log=/dev/null -i "$deb" >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log"; fail "dpkg could not install the package"; }
dpkg --root="$root" -s colvaro | grep -qx 'Status: install ok installed' || fail "dpkg does not see colvaro installed"
# The window tells a packaged copy by its path in dpkg's file list of the package.
for program in /usr/bin/colvaro /usr/bin/colvaro-cli; do
  grep -qxF "$program" "$root/var/lib/dpkg/info/colvaro.list" || fail "dpkg's file list lacks $program"
done
env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/colvaro" --version | grep -qx "Colvaro $version" ||
  fail "colvaro --version from the package"
"$root/usr/bin/colvaro-cli" --version | grep -qx "colvaro-cli $version" || fail "colvaro-cli --version from the package"
file -b "$root/usr/bin/colvaro" | grep -q ', stripped' || fail "colvaro is not stripped"
desktop-file-validate "$root/usr/share/applications/app.colvaro.Colvaro.desktop" || fail "the packaged desktop entry"
dpkg --root="$root" --force-not-root --log=/dev/null --purge colvaro >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log"; fail "dpkg could not remove the package"; }
left=$(find "$root/usr" -type f 2>/dev/null || true)
[ -z "$left" ] || fail "removing the package left $left"
echo "package: $(basename "$deb"), $(wc -l <"$work/paths") entries; Depends: $depends"
