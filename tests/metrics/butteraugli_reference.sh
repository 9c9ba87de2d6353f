#!/bin/sh
# Prints "name distance" for each pair that the disabled test
# Butteraugli.DISABLED_DumpPairs wrote into the folder $1, as the reference
# tool measures it (Debian 12's package butteraugli, 0~20170116).
set -eu
folder=$1
while read -r name; do
    printf '%s %s\n' "$name" "$(butteraugli "$folder/$name.a.png" "$folder/$name.b.png")"
done < "$folder/cases.txt"
