#!/bin/sh
# own_symbols_bound.sh READELF LIBRARY: the library's references to its own functions and data
# were bound when it was linked: no dynamic relocation names a symbol the library defines
# (thread-local ones excepted, whose offsets only the loader knows), so loading it and its first
# calls look up only what comes from other libraries. Prints the offending relocations.
set -u
readelf=$1
lib=$2
[ -f "$lib" ] || { echo "no library $lib"; exit 1; }
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
"$readelf" -W --dyn-syms "$lib" > "$tmp/syms" || { echo "readelf failed on $lib"; exit 1; }
"$readelf" -W -r "$lib" > "$tmp/rel" || { echo "readelf failed on $lib"; exit 1; }
awk '$7 != "UND" && $4 != "TLS" && NF >= 8 { print $8 }' "$tmp/syms" > "$tmp/own"
awk '$3 ~ /^R_386_/ && NF >= 5 { sub(/@.*/, "", $5); print $3, $5 }' "$tmp/rel" > "$tmp/named"
[ -s "$tmp/own" ] || { echo "no defined symbols read from $lib"; exit 1; }
[ -s "$tmp/named" ] || { echo "no symbol relocations read from $lib"; exit 1; }
awk 'NR == FNR { own[$1] = 1; next } ($2 in own) && $1 !~ /TLS/' "$tmp/own" "$tmp/named" > "$tmp/bad" ||
    { echo "awk failed"; exit 1; }
if [ -s "$tmp/bad" ]; then
    echo "relocations naming the library's own symbols:"
    head -20 "$tmp/bad"
    echo "($(wc -l < "$tmp/bad") in all)"
    exit 1
fi
echo "own symbols bound at link time ($(wc -l < "$tmp/named") symbol relocations, all to other libraries or thread-local)"
