#!/usr/bin/env bash
# packaging/check_builds.sh [gcc|clang ...]
# Builds every target in every build type with each compiler named (both by
# default), warnings as errors, in build-<compiler>-<type>/,
# and prints one line per build. VELLMN_BUILD_TYPES chooses the types.
# Without precompiled headers, so a file that does not include what it uses
# fails here.
set -uo pipefail
cd "$(dirname "$0")/.."
compilers=("$@")
[ ${#compilers[@]} -eq 0 ] && compilers=(gcc clang)
status=0
for compiler in "${compilers[@]}"; do
    case $compiler in
    gcc) cc=gcc cxx=g++ ;;
    clang) cc=clang cxx=clang++ ;;
    *) echo "unknown compiler $compiler" >&2; exit 2 ;;
    esac
    for type in ${VELLMN_BUILD_TYPES:-Debug Release RelWithDebInfo MinSizeRel}; do
        dir=build-$compiler-$type
        log=$dir/check_builds.log
        mkdir -p "$dir"
        if CC=$cc CXX=$cxx cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=$type -DVELLMN_WERROR=ON \
                -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON >"$log" 2>&1 &&
            cmake --build "$dir" -- -k 0 >>"$log" 2>&1; then
            echo "$compiler $type: ok"
        else
            echo "$compiler $type: FAILED (see $log)"
            status=1
        fi
    done
done
exit $status
