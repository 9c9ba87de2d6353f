#!/usr/bin/env bash
# packaging/check_package.sh [--fresh-root]
# Builds the Debian package from a Release build (build-package/), unpacks it
# into a scratch root and starts the unpacked program there, opening one of the
# package's own PNG icons through the shipped plug-in. With --fresh-root it
# also makes a minimal Debian 12 root with debootstrap (as root, from the
# network), installs the package there with apt-get and starts it the same way.
set -euo pipefail
cd "$(dirname "$0")/.."

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# dpkg-shlibdeps reads the binaries' needs; CPack finds them with file(1).
need=(file dpkg-dev)
[ "${1:-}" = "--fresh-root" ] && need+=(debootstrap)
missing=()
for p in "${need[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELLMN_BUILD_TESTS=OFF \
    -DVELLMN_BUILD_BENCH=OFF >/dev/null
cmake --build build-package
rm -f build-package/vellumine_*.deb
(cd build-package && cpack -G DEB >/dev/null)
deb=$(ls build-package/vellumine_*.deb)
echo "== $deb"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends

icon=usr/share/icons/hicolor/48x48/apps/org.vellumine.Vellumine.png
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch/root"
echo "== unpacked into a scratch root"
"$scratch/root/usr/bin/vellmn" --check "$scratch/root/$icon"

if [ "${1:-}" = "--fresh-root" ]; then
    fresh="$scratch/fresh"
    echo "== debootstrap bookworm (minbase)"
    $sudo debootstrap --variant=minbase bookworm "$fresh" http://deb.debian.org/debian >/dev/null
    $sudo cp "$deb" "$fresh/tmp/"
    $sudo chroot "$fresh" sh -c "apt-get update -qq && DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq /tmp/$(basename "$deb") >/dev/null"
    echo "== installed with apt-get into a fresh Debian 12 root"
    $sudo chroot "$fresh" /usr/bin/vellmn --check "/$icon"
    $sudo chroot "$fresh" /usr/bin/vellmn --version
fi
