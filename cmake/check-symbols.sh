#!/bin/sh
# check-symbols.sh NM STAMP LIBRARY...: fails when a function or variable is defined (not
# inline, not weak) in more than one object of the project's static libraries. The linker
# would keep whichever it meets first, and no test could tell which.
nm=$1 stamp=$2
shift 2
twice=$("$nm" -A -P --defined-only -g "$@" | awk '
  $3 ~ /^[TDBRGS]$/ { sub(/:$/, "", $1); n[$2]++; where[$2] = where[$2] "\n    " $1 }
  END { for (s in n) if (n[s] > 1) print s ":" where[s] }')
if [ -n "$twice" ]; then
  echo "Defined more than once across the project's libraries:" >&2
  printf '%s\n' "$twice" | c++filt >&2
  exit 1
fi
touch "$stamp"
