#!/bin/sh
# Writes the reference resizes for ResizeDib's test: each line of cases.txt in
# the folder $1 (which ResizeReference.DISABLED_DumpSources wrote) names a
# source and a size, and ImageMagick (6.9, Q16) resizes it in linear light
# with its Lanczos filter into data/. Run from tests/resize.
set -eu
folder=$1
while read -r name width height; do
    convert "$folder/$name.ppm" -colorspace RGB -filter Lanczos -resize "${width}x${height}!" \
        -colorspace sRGB -depth 8 "data/$name.${width}x${height}.ppm"
done < "$folder/cases.txt"
