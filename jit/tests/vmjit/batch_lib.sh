# shellcheck shell=bash
# Cutting a run of ProgramBatch (batch/ProgramBatch.java) into its programs' shares, and comparing
# each share with the program's own run on the reference runtime. Sourced by the scripts that run
# many programs under one string.

# batch_split OUT ERR DIR: writes DIR/<MAIN>.out and DIR/<MAIN>.err, each program's share of the
# batch's standard output and standard error, DIR/-.out and DIR/-.err what came before the first
# program, and DIR/ended.out and DIR/ended.err when the batch reached its end line; DIR/-marks.out
# and DIR/-marks.err list the marker lines of each stream in order (MAIN, or "end"). A program
# whose output does not end its last line leaves the marker at the end of that line: the text
# before it is the program's.
batch_split() {
    local s src
    for s in out err; do
        [ "$s" = out ] && src=$1 || src=$2
        awk -v dir="$3" -v s="$s" '
            BEGIN { f = dir "/-." s; printf "" > f; marks = dir "/-marks." s; printf "" > marks }
            match($0, /==== (program [^ ]+|end)$/) {
                if (RSTART > 1) printf "%s", substr($0, 1, RSTART - 1) > f
                close(f)
                what = substr($0, RSTART + 5)
                print (what == "end" ? what : substr(what, 9)) > marks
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

# batch_marks DIR MAIN...: 0 when the marker lines of each stream of the batch cut into DIR name
# the programs MAIN... in that order, then the end, each once (the first of them only when the
# batch stopped before its end line); else 1, printing how they differ. A marker line missing, misnamed or
# repeated hides a program's share or gives it another's output, and a share that names no
# program of the batch is compared with nothing: either fails the split.
batch_marks() {
    local dir=$1 s want got
    shift
    want=$(printf '%s\n' "$@" end)
    for s in out err; do
        got=$(cat "$dir/-marks.$s" 2>/dev/null)
        [ -z "$got" ] || [[ $want$'\n' == "$got"$'\n'* ]] && continue
        echo "the marker lines on standard $s do not name the batch's programs in order, then its end:"
        diff -u --label programs --label markers <(echo "$want") <(echo "$got") | head -n 20 | sed 's/^/    /'
        return 1
    done
    return 0
}

# batch_fates DIR MAIN...: a word per program MAIN..., in order, for how it fared in the batch cut
# into DIR:
#   ran       its shares of both streams are there, and the batch went on past it
#   running   the last program with a share while the batch stopped before its end line: the
#             batch stopped in it (or in the driver before the next program's marker)
#   stopped   no share, nor any program after it, and the batch stopped before its end line
#   unmarked  a share missing though the batch went on past it: its marker line missing or
#             misnamed, its output in another program's share or in none
# Only a stopped program has not run: any other without the same output as alone fails.
batch_fates() {
    local dir=$1 i last=-1 ended=0
    shift
    local mains=("$@")
    { [ -f "$dir/ended.out" ] || [ -f "$dir/ended.err" ]; } && ended=1
    for i in "${!mains[@]}"; do
        { [ -f "$dir/${mains[i]}.out" ] || [ -f "$dir/${mains[i]}.err" ]; } && last=$i
    done
    for i in "${!mains[@]}"; do
        if [ "$ended" = 0 ] && [ "$i" -ge "$last" ]; then
            [ "$i" = "$last" ] && echo running || echo stopped
        elif [ -f "$dir/${mains[i]}.out" ] && [ -f "$dir/${mains[i]}.err" ]; then
            echo ran
        else
            echo unmarked
        fi
    done
}
