#!/usr/bin/env bash
# ./build.sh run [files...]   install what is missing, build, start vellmn
# ./build.sh test             install what is missing, build, run every test under the sanitizers,
#                             then once more in the plain build users run
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(build-essential cmake ninja-build pkg-config libgtest-dev
          qt6-base-dev qt6-svg-dev qt6-translations-l10n qt6-l10n-tools qt6-tools-dev libjpeg62-turbo-dev
          libpng-dev libtiff-dev libgif-dev libwebp-dev libexif-dev
          fonts-ipafont-gothic xvfb xauth libsane-dev libsane1 liblcms2-dev libexempi-dev)
# What the tests check the installed launcher, metadata and manual page with;
# transicc gave the colour tests' reference figures; exiftool reads the saved
# photographs' metadata back.
# butteraugli is the benchmark's reference for the score's distance.
TEST_PACKAGES=(desktop-file-utils appstream man-db liblcms2-utils libimage-exiftool-perl butteraugli)

install_missing() { # packages...
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

configure_build() { # dir, extra cmake args...
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$dir"
}

run_tests() { # dir
    # The scanner tests (label "sane") get three tries: see tests/CMakeLists.txt.
    (cd "$1" && ctest --output-on-failure -j2 -LE sane &&
        ctest --output-on-failure -j2 -L sane --repeat until-pass:3)
}

case "${1:-}" in
run)
    shift
    install_missing "${PACKAGES[@]}"
    configure_build build
    exec build/bin/vellmn "$@"
    ;;
test)
    install_missing "${PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    # Everything here reads bytes from outside: the tests run under the
    # sanitizers, and the program is built with them. Warnings are errors here.
    configure_build build-asan -DVELLMN_SANITIZE=ON -DVELLMN_WERROR=ON -DVELLMN_BUILD_BENCH=OFF
    run_tests build-asan
    # The plain build runs faster: a test that holds only at the
    # sanitizers' pace (a window not yet active, a worker not yet done) fails
    # here. Its own folder, without debug information (the same code, a
    # shorter build), so it leaves the build of `run` as it is.
    configure_build build-plain -DVELLMN_WERROR=ON -DVELLMN_BUILD_BENCH=OFF \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG"
    run_tests build-plain
    ;;
*)
    echo "usage: $0 run [files...] | test" >&2
    exit 2
    ;;
esac
