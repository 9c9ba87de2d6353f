#!/usr/bin/env bash
# packaging/check_package.sh [--fresh-root]
# Builds the Debian packages (vellumine, vellumine-scanner) from a Release
# build with Debian's hardening flags (build-package/), checks them with
# lintian, unpacks them into a scratch root and starts the unpacked program
# there, opening one of the package's own PNG icons through the shipped
# plug-in. With --fresh-root it also installs both with apt-get into a minimal
# Debian 12 root (made once by debootstrap from the network and kept in
# build-package/bookworm-base) and starts the program there as an ordinary
# user. Run as root, or with sudo at hand.
set -euo pipefail
cd "$(dirname "$0")/.."

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# dpkg-shlibdeps reads the binaries' needs; CPack finds them with file(1).
need=(file dpkg-dev lintian)
[ "${1:-}" = "--fresh-root" ] && need+=(debootstrap)
missing=()
for p in "${need[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Debian's hardening (bindnow, fortify, stack protector, relro) as a Debian
# build would pass it; the private folder is the multiarch one, where no
# ldconfig is wanted.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
ldflags=$(dpkg-buildflags --get LDFLAGS)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELLMN_BUILD_TESTS=OFF \
    -DVELLMN_BUILD_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_LIBDIR="lib/$multiarch" \
    -DVELLMN_INSTALL_PKGDIR="lib/$multiarch/vellumine" \
    -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CFLAGS) $cppflags" \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $cppflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" \
    -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build build-package
rm -f build-package/vellumine*.deb
(cd build-package && cpack -G DEB >/dev/null)
debs=(build-package/vellumine_*.deb build-package/vellumine-scanner_*.deb)
for deb in "${debs[@]}"; do
    echo "== $deb"
    dpkg-deb --field "$deb" Package Version Architecture Depends Recommends
done

echo "== lintian"
lintian_out=$(lintian --info "${debs[@]}" 2>&1 | grep -v '^running with root privileges' || true)
[ -z "$lintian_out" ] || echo "$lintian_out"
errors=$(grep -c '^E: ' <<<"$lintian_out" || true)
warnings=$(grep -c '^W: ' <<<"$lintian_out" || true)
echo "lintian: $errors errors, $warnings warnings"

icon=usr/share/icons/hicolor/48x48/apps/org.vellumine.Vellumine.png
scratch=$(mktemp -d)
trap '$sudo rm -rf "$scratch"' EXIT
for deb in "${debs[@]}"; do
    dpkg-deb -x "$deb" "$scratch/root"
done
echo "== unpacked into a scratch root"
"$scratch/root/usr/bin/vellmn" --check "$scratch/root/$icon"

if [ "${1:-}" = "--fresh-root" ]; then
    base=build-package/bookworm-base
    if [ ! -x "$base/usr/bin/apt-get" ]; then
        echo "== debootstrap bookworm (minbase) into $base"
        $sudo rm -rf "$base"
        $sudo debootstrap --variant=minbase bookworm "$base" http://deb.debian.org/debian >/dev/null
    fi
    fresh="$scratch/fresh"
    $sudo cp -a "$base" "$fresh"
    $sudo cp "${debs[@]}" "$fresh/tmp/"
    # No services start in a chroot.
    printf '#!/bin/sh\nexit 101\n' | $sudo tee "$fresh/usr/sbin/policy-rc.d" >/dev/null
    $sudo chmod +x "$fresh/usr/sbin/policy-rc.d"
    $sudo chroot "$fresh" apt-get update -qq
    count() { $sudo chroot "$fresh" dpkg-query -W | wc -l; }
    apt_install() {
        $sudo chroot "$fresh" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o Dpkg::Use-Pty=0 \
            --no-install-recommends "$@" >/dev/null
    }
    echo "== apt-get install --no-install-recommends into a fresh Debian 12 root"
    n0=$(count)
    apt_install "/tmp/$(basename "${debs[0]}")"
    n1=$(count)
    echo "vellumine: $n0 packages before, $n1 after (+$((n1 - n0)))"
    apt_install "/tmp/$(basename "${debs[1]}")"
    n2=$(count)
    echo "vellumine-scanner then: $n2 (+$((n2 - n1)))"
    $sudo chroot "$fresh" useradd --create-home --uid 1000 user
    as_user() { $sudo chroot --userspec=1000:1000 "$fresh" env -i HOME=/home/user PATH=/usr/bin:/bin "$@"; }
    as_user /usr/bin/vellmn --check "/$icon" | tee "$scratch/check.txt"
    as_user /usr/bin/vellmn --version
    grep -qx '設定ファイル: /home/user/.config/vellumine/vellmn.ini' "$scratch/check.txt"
    echo "== the user's settings file is ~/.config/vellumine/vellmn.ini"
fi
[ "$errors" -eq 0 ] && [ "$warnings" -eq 0 ]
