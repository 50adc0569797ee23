#!/bin/sh
# The verifier's shapes (shapes/*.j, each class vs.<Shape> with a static run()) loaded, linked,
# initialised and run one after the other in one process by driver/VerifyShapes, which prints a
# line per shape: what run returned, or the error that refused the class.
#   shapes.sh version <from> <to> <major>
#       a copy of the class files under <from> in <to>, their class-file version set to <major>
#   shapes.sh keep <java> <driver> <classes> <kept>
#       the reference runtime's run (its verifier on every class: -Xverify:all), kept in <kept>
#   shapes.sh run "<vm command>" <driver> <classes> <kept> [history] [vm option...]
#       our run gives the kept run's line for every shape; where the reference's older verifier
#       names no offset, ours names it at the end (" at offset N"), which must be there. With
#       "history", the compile history must list a shape's run() compiled.
set -u
mode=$1
shift
shapes() { (cd "$1" && find vs -maxdepth 1 -name '*.class' | sed 's|\.class$||; s|/|.|g' | sort); }
case $mode in
version)
    from=$1 to=$2 major=$3
    rm -rf "$to"
    cp -r "$from" "$to"
    hi=$(printf '\\%03o' $((major >> 8))) lo=$(printf '\\%03o' $((major & 255)))
    find "$to" -name '*.class' | while read -r f; do
        printf "$hi$lo" | dd of="$f" bs=1 seek=6 conv=notrunc 2>/dev/null
    done
    ;;
keep)
    java=$1 driver=$2 classes=$3 kept=$4
    mkdir -p "$(dirname "$kept")"
    rm -f "$kept"
    $java -Xverify:all -cp "$driver:$classes" VerifyShapes $(shapes "$classes") >"$kept.tmp" 2>&1 || {
        cat "$kept.tmp"; echo "FAIL: the reference runtime's run ended badly"; exit 1; }
    [ "$(wc -l <"$kept.tmp")" -eq "$(shapes "$classes" | wc -l)" ] || { cat "$kept.tmp"; echo "FAIL: a line per shape"; exit 1; }
    mv "$kept.tmp" "$kept"
    cat "$kept"
    ;;
run)
    vm=$1 driver=$2 classes=$3 kept=$4
    shift 4
    history=
    if [ "${1:-}" = history ]; then
        history=$(mktemp)
        shift
    fi
    [ -f "$kept" ] || { echo "FAIL: no reference run kept in $kept"; exit 1; }
    out=$(mktemp)
    trap 'rm -f "$out" ${history:+"$history"}' EXIT
    LUMORA_COMPILING=${history:-${LUMORA_COMPILING:-}} $vm "$@" -cp "$driver:$classes" VerifyShapes $(shapes "$classes") >"$out" 2>&1
    rc=$?
    status=0
    # the older verifier's refusals: "(class: ...) reason at offset N"
    if grep -E '^[^:]+: java\.lang\.VerifyError: \(class: ' "$out" | grep -vE ' at offset [0-9]+$'; then
        echo "FAIL: a refusal above names no offset"
        status=1
    fi
    if ! sed -E 's/^([^:]+: java\.lang\.VerifyError: \(class: .*) at offset [0-9]+$/\1/' "$out" | diff "$kept" -; then
        echo "FAIL: our lines (>) differ from the reference runtime's (<)"
        status=1
    fi
    [ $rc -eq 0 ] || { echo "FAIL: exit status $rc"; status=1; }
    # a compiled method's line in the history: its code address and its name
    if [ -n "$history" ] && ! grep -qE '^0x[0-9a-f]+[[:space:]]+[{]vs/Ok[A-Za-z]*[}][{]run[}]' "$history"; then
        echo "FAIL: no shape's run() compiled in the compile history"
        status=1
    fi
    [ $status -eq 0 ] && echo "$(wc -l <"$kept") shapes as the reference runtime"
    exit $status
    ;;
*)
    echo "shapes.sh: unknown mode $mode" >&2
    exit 2
    ;;
esac
