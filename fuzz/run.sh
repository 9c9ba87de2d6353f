#!/usr/bin/env bash
# fuzz/run.sh [seconds] [target...]
# Builds the fuzz targets with clang (build-fuzz/), makes the seed corpora from
# the project's own writers, then runs each target in turn for the given time
# (default 60 s; 0 only replays the corpus). New inputs are kept in
# build-fuzz/corpus/<target>; a crash, leak or timeout stops the run and leaves
# its input in build-fuzz/findings/. Every finding becomes a regression test.
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_EACH=${1:-60}
shift || true
TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=(fuzz_bmp_file fuzz_packed_dib fuzz_clipboard_bmp fuzz_jpeg_memory
                                     fuzz_jpeg_file fuzz_ini fuzz_icc fuzz_susie_host fuzz_spi_png fuzz_spi_tiff
                                     fuzz_spi_gif fuzz_spi_webp fuzz_scan_image fuzz_metadata_jpeg
                                     fuzz_metadata_tiff fuzz_metadata_xmp fuzz_metadata_irb)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLMN_FUZZ=ON -DVELLMN_WERROR=ON \
    -DVELLMN_BUILD_APP=OFF -DVELLMN_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz -j2 >/dev/null

SEEDS=build-fuzz/seeds
rm -rf "$SEEDS"
build-fuzz/bin/fuzz_seeds "$SEEDS"
mkdir -p build-fuzz/findings

for target in "${TARGETS[@]}"; do
    corpus=build-fuzz/corpus/$target
    log=build-fuzz/findings/$target.log
    mkdir -p "$corpus"
    runs=-1
    [ "$SECONDS_EACH" = 0 ] && runs=0
    # A reader must refuse a hostile input without touching gigabytes or
    # taking seconds. Plug-ins may reserve (not touch) a picture of up to
    # 4 GiB, the most the host takes.
    status=0
    ASAN_OPTIONS=allocator_may_return_null=1 \
    build-fuzz/bin/"$target" "$corpus" "$SEEDS/$target" \
        -max_total_time="$SECONDS_EACH" -runs="$runs" \
        -rss_limit_mb=2048 -malloc_limit_mb=4200 -timeout=5 -max_len=8192 \
        -print_final_stats=1 -artifact_prefix=build-fuzz/findings/"$target"- >"$log" 2>&1 || status=$?
    grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::(number_of_executed_units|peak_rss_mb)' "$log" | sed "s/^/$target: /"
    if [ "$status" -ne 0 ]; then
        grep -E 'ERROR|SUMMARY|Test unit written' "$log" >&2 || true
        echo "$target: FAILED, see $log" >&2
        exit 1
    fi
done
