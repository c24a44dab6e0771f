#!/usr/bin/env bash
# Checks the Debian package that scripts/package.sh made: its files and
# dependencies, the desktop entry and AppStream description as validators see
# them, that the packaged program has no update address built in, and, as
# root, that it installs, starts under Xvfb to the home screen (one end-to-end
# smoke case) and is removed again. Usage: tests/package_test.sh <package.deb>
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(realpath "$1")
app_id=dev.quorvel.app
work=$(mktemp -d)
installed_here=
cleanup() {
  [[ -n $installed_here ]] && dpkg -r quorvel >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "package_test: FAIL: $*" >&2; failures=$((failures + 1)); }
check() { local what=$1; shift; "$@" >"$work/out" 2>&1 || { fail "$what"; cat "$work/out" >&2; }; }

info=$(dpkg-deb --info "$deb")
contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
version=$(dpkg-deb --field "$deb" Version)
[[ $(dpkg-deb --field "$deb" Package) == quorvel ]] || fail "the package is not named quorvel"
[[ $(basename "$deb") == "quorvel_${version}_$(dpkg --print-architecture).deb" ]] || fail "file name $(basename "$deb")"
depends=$(dpkg-deb --field "$deb" Depends)
for library in libwebkit2gtk-4.1-0 libgtk-3-0 libbrotli1 libcurl4 libsodium23 libstdc++6 libc6; do
  grep -q "\b$library\b" <<<"$depends" || fail "Depends lacks $library: $depends"
done
grep -q '^ Section: devel' <<<"$info" || fail "section is not devel"
for file in ./usr/bin/quorvel ./usr/share/applications/$app_id.desktop ./usr/share/metainfo/$app_id.metainfo.xml \
  ./usr/share/icons/hicolor/scalable/apps/$app_id.svg ./usr/share/icons/hicolor/{16x16,32x32,48x48,128x128,256x256,512x512}/apps/$app_id.png; do
  grep -qxF "$file" <<<"$contents" || fail "the package lacks $file"
done

dpkg-deb --extract "$deb" "$work/root"
check "desktop-file-validate" desktop-file-validate "$work/root/usr/share/applications/$app_id.desktop"
check "appstreamcli validate" appstreamcli validate --no-net --pedantic "$work/root/usr/share/metainfo/$app_id.metainfo.xml"
grep -qx 'Exec=quorvel %F' "$work/root/usr/share/applications/$app_id.desktop" || fail "Exec is not 'quorvel %F'"
[[ $(head -c 4 "$work/root/usr/share/icons/hicolor/48x48/apps/$app_id.png" | tail -c 3) == PNG ]] ||
  fail "the 48 px icon is not a PNG"
[[ $(env -u DISPLAY -u WAYLAND_DISPLAY "$work/root/usr/bin/quorvel" --version) == "quorvel $version" ]] ||
  fail "quorvel --version does not print quorvel $version"
# The packaged build has the updater switched off: no release address inside.
if grep -q 'releases.quorvel.app' "$work/root/usr/bin/quorvel"; then fail "the packaged program carries the update address"; fi

if ((EUID != 0)); then
  echo "package_test: installing needs root; the install, start and removal checks did not run" >&2
elif dpkg-query -W -f='${Status}' quorvel 2>/dev/null | grep -q 'ok installed'; then
  echo "package_test: quorvel is already installed here; left as it is, so install and removal did not run" >&2
else
  installed_here=1
  check "dpkg -i" dpkg -i "$deb"
  [[ $(/usr/bin/quorvel --version) == "quorvel $version" ]] || fail "the installed /usr/bin/quorvel does not run"
  check "the installed program shows the home screen" env QUORVEL_BINARY=/usr/bin/quorvel QUORVEL_SMOKE=1 scripts/e2e.sh
  check "dpkg -r" dpkg -r quorvel
  installed_here=
  [[ ! -e /usr/bin/quorvel && ! -e /usr/share/applications/$app_id.desktop ]] || fail "files left after dpkg -r"
fi

((failures == 0)) && echo "package_test: $(basename "$deb") passed"
exit $((failures > 0))
