#!/usr/bin/env bash
# The README shows examples/page.c as it stands: the C block after the line that names the listing
# and the file are the same, byte for byte.
set -euo pipefail
readme=$1
page=$2
listing=$(mktemp)
trap 'rm -f "$listing"' EXIT
awk '/<!-- listing: page.c -->/ {found = 1; next} found && /^```c/ {inside = 1; next}
     inside && /^```/ {exit} inside {print}' "$readme" >"$listing"
[ -s "$listing" ] || { echo "$readme shows no listing page.c" >&2; exit 1; }
diff -u --label "README.md's listing" --label examples/page.c "$listing" "$page"
