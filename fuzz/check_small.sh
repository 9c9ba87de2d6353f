#!/usr/bin/env bash
# fuzz/check_small.sh [target...]
# Replays every input of under 1 KB in the fuzz corpora (build-fuzz/corpus and
# the seeds) with the promise made for them: no single allocation of 200 MB or
# more, no input taking a second. The targets run instrumented for coverage
# and the sanitizers, about four times slower than the program (an 11-megapixel
# TIFF: 0.51 s in the program, 2.17 s here), so a second is checked as four.
# Run after fuzz/run.sh has built the targets.
set -euo pipefail
cd "$(dirname "$0")/.."

TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=(fuzz_bmp_file fuzz_packed_dib fuzz_clipboard_bmp fuzz_jpeg_memory
                                     fuzz_jpeg_file fuzz_ini fuzz_icc fuzz_susie_host fuzz_spi_png fuzz_spi_tiff
                                     fuzz_spi_gif fuzz_spi_webp fuzz_scan_image fuzz_metadata_png
                                     fuzz_metadata_webp fuzz_metadata_gif)
SMALL=$(mktemp -d)
trap 'rm -rf "$SMALL"' EXIT
status=0
for target in "${TARGETS[@]}"; do
    mkdir -p "$SMALL/$target"
    for dir in build-fuzz/corpus/$target build-fuzz/seeds/$target; do
        [ -d "$dir" ] && find "$dir" -type f -size -1024c -exec cp -t "$SMALL/$target" {} +
    done
    count=$(find "$SMALL/$target" -type f | wc -l)
    if ASAN_OPTIONS=allocator_may_return_null=1 build-fuzz/bin/"$target" "$SMALL/$target" -runs=0 \
        -malloc_limit_mb=200 -rss_limit_mb=2048 -timeout=4 \
        -artifact_prefix=build-fuzz/findings/"$target"-small- >"$SMALL/$target.log" 2>&1; then
        echo "$target: $count inputs under 1 KB, clean"
    else
        grep -E 'ERROR|SUMMARY|Test unit written' "$SMALL/$target.log" >&2 || true
        echo "$target: FAILED on an input under 1 KB" >&2
        status=1
    fi
done
exit $status
