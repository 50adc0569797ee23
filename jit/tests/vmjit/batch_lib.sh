# shellcheck shell=bash
# Cutting a run of ProgramBatch (batch/ProgramBatch.java) into its programs' shares, and comparing
# each share with the program's own run on the reference runtime. Sourced by the scripts that run
# many programs under one string.

# batch_split OUT ERR DIR: writes DIR/<MAIN>.out and DIR/<MAIN>.err, each program's share of the
# batch's standard output and standard error, DIR/-.out and DIR/-.err what came before the first
# program, and DIR/ended.out and DIR/ended.err when the batch reached its end line. A program whose
# output does not end its last line leaves the marker at the end of that line: the text before it
# is the program's.
batch_split() {
    local s src
    for s in out err; do
        [ "$s" = out ] && src=$1 || src=$2
        awk -v dir="$3" -v s="$s" '
            BEGIN { f = dir "/-." s; printf "" > f }
            match($0, /==== (program [^ ]+|end)$/) {
                if (RSTART > 1) printf "%s", substr($0, 1, RSTART - 1) > f
                close(f)
                what = substr($0, RSTART + 5)
                if (what == "end") { f = dir "/ended." s; printf "" > f; f = dir "/after." s }
                else f = dir "/" substr(what, 9) "." s
                printf "" > f
                next
            }
            { print > f }' "$src"
    done
}

# batch_same DIR MAIN REFDIR: 0 (and nothing printed) when MAIN's share in DIR holds the standard
# output the reference's run kept in REFDIR (ref.out, ref.err) printed and the same first line of
# standard error; else 1, printing how it differs.
batch_same() {
    local dir=$1 main=$2 refdir=$3 ref_err='' vm_err=''
    if [ ! -f "$dir/$main.out" ]; then
        echo "  $main did not run (the batch stopped before it)"
        return 1
    fi
    IFS= read -r ref_err <"$refdir/ref.err"
    IFS= read -r vm_err <"$dir/$main.err"
    if cmp -s "$refdir/ref.out" "$dir/$main.out" && [ "$ref_err" = "$vm_err" ]; then
        return 0
    fi
    if ! cmp -s "$refdir/ref.out" "$dir/$main.out"; then
        echo "  standard output differs (--- reference java, +++ vmrun):"
        diff -u --label reference --label vmrun "$refdir/ref.out" "$dir/$main.out" | head -n 40 | sed 's/^/    /'
    fi
    if [ "$ref_err" != "$vm_err" ]; then
        echo "  first line of standard error differs:"
        echo "    reference: $ref_err"
        echo "    vmrun:     $vm_err"
        head -n 20 "$dir/$main.err" | sed 's/^/    | /'
    fi
    return 1
}

# batch_ended DIR RC: 0 when the batch cut into DIR ended with status RC = 0 after its end line and
# printed nothing before its first program or after its end line; else 1, printing how it ended.
batch_ended() {
    local dir=$1 rc=$2
    if [ "$rc" = 0 ] && [ -f "$dir/ended.out" ] && [ ! -s "$dir/-.out" ] && [ ! -s "$dir/-.err" ] &&
        [ ! -s "$dir/after.out" ] && [ ! -s "$dir/after.err" ]; then
        return 0
    fi
    echo "the batch ended with status $rc$([ -f "$dir/ended.out" ] || echo ", before its end line")," \
        "or printed outside its programs' shares"
    return 1
}
