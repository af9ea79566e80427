#!/usr/bin/env bash
# Lists the includes between the folders of src/ ("members -> cashbook" when a file in members/
# includes "cashbook/..."), and fails when two folders include each other.
set -uo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)/src"
pairs=$(cd "$src" && grep -rHoE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[a-z]+/' --include='*.h' --include='*.cpp' . |
    sed -E 's#^\./([a-z]+)/[^:]*:.*"([a-z]+)/$#\1 \2#' | awk '$1 != $2' | sort -u)
status=0
while read -r from to; do
    [ -n "$from" ] || continue
    if grep -qx "$to $from" <<<"$pairs"; then
        echo "$from -> $to  (runs both ways)"
        status=1
    else
        echo "$from -> $to"
    fi
done <<<"$pairs"
exit $status
