#!/usr/bin/env bash
# examples/page.c prints its grey ramp on the sample driver's resources as zav-print writes them,
# run from another folder: one line of dot counts for each of the four inks, and every ink prints.
set -euo pipefail
print=$1
page=$2
resources=$3
rm -rf "$resources"
"$print" --resources "$resources" >/dev/null
out=$(cd / && "$page" "$resources")
echo "$out"
[ "$(grep -cE '^colour [0-9]+: [0-9]+ [0-9]+ [0-9]+$' <<<"$out")" -eq 4 ] || exit 1
[ "$(grep -c '^colour' <<<"$out")" -eq 4 ] || exit 1
! grep -qE '^colour [0-9]+: 0 0 0$' <<<"$out"
