# Sourced by the checks of this folder that read a run's IR dump (debug option phases(il)) or its
# machine code (debug option codegen, read back by objdump):
#   . "$(dirname "$0")/dump_lib.sh" NAME
# gives the scratch folder $tmp (removed on exit, named after NAME), fail MESSAGE, methods
# compiled at their third call (VARDEN_MIXED_MODE_THRESHOLD=2) and the functions below.
set -u
tmp=$(mktemp -d "${TMPDIR:-/tmp}/${1:-dump}.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export VARDEN_MIXED_MODE_THRESHOLD=2

# interpreted_output VM CLASSES MAIN OUT [KEPT]: the program's standard output run interpreted
# into OUT, or the one a baseline entry kept in the folder KEPT (checked there against the
# reference runtimes), read instead of running the program again.
interpreted_output() {
    if [ -n "${5:-}" ]; then
        cp "$5/int.out" "$4" 2>/dev/null || fail "no interpreted run kept in $5"
        return
    fi
    # shellcheck disable=SC2086 # the emulator and the runner are separate words
    timeout -k 5 300 $1 -Djava.compiler=NONE -cp "$2" "$3" >"$4" 2>/dev/null </dev/null
}

# code_run LABEL VM CLASSES MAIN COPT DEBUG OUT INT: MAIN run compiled under the option string
# COPT with the machine code of the methods DEBUG names dumped ("{class}{method}" filters of the
# debug option codegen), its standard output into OUT and its errors into OUT.err; fails (its
# messages led by LABEL) when the run fails or its output without the dumps is not the file INT's.
code_run() {
    # shellcheck disable=SC2086 # the emulator and the runner are separate words
    LUMORA_COMPILEOPT=$5 LUMORA_DEBUGOPT="codegen$6" timeout -k 5 500 $2 -cp "$3" "$4" \
        >"$7" 2>"$7.err" </dev/null || fail "$1: compiled run: $(head -5 "$7.err")"
    program_output "$7" code | cmp -s - "$8" || fail "$1: output differs from the interpreter's"
}

# program_output FILE [ir|code|both]: a run's standard output without the dumps in it: those of
# the IR (the default), those of machine code, or both.
program_output() {
    case ${2:-ir} in
    ir) grep -v -e '^---- IR ' -e '^  ' "$1" ;;
    code) grep -v -e '^---- code ' -e '^[0-9a-f][0-9a-f]\( [0-9a-f][0-9a-f]\)*$' "$1" ;;
    *) grep -v -e '^---- ' -e '^  ' -e '^[0-9a-f][0-9a-f]\( [0-9a-f][0-9a-f]\)*$' "$1" ;;
    esac
}

# ir_dump FILE METHOD PASS [first|last|all]: the IR dumped after PASS (the header's last word)
# for the method whose header holds the text METHOD ("{vj/Class}{name(sig)...}" or a part of
# it): the dump after the pass's first run (the default), after its last run, or every one.
ir_dump() {
    awk -v m="$2" -v p="$3" -v w="${4:-first}" '
        /^---- / { on = 0 }
        /^---- IR / { if (index($0, m) > 0 && $NF == p) { n++; on = w != "first" || n == 1; if (w == "last") s = "" }
                      next }
        on { if (w == "last") s = s $0 "\n"; else print }
        END { if (w == "last") printf "%s", s }' "$1"
}

# code_listing FILE METHOD OUT: the machine code dumped for the method whose header holds the
# text METHOD (every dump of it, in order, each up to its padding), as objdump reads it: one line per instruction,
# its address in hex, a tab, the instruction in Intel syntax with single spaces. Fails when
# nothing was dumped or objdump read nothing. The objdump to use is $objdump.
code_listing() {
    rm -f "$3".part.*
    awk -v m="$2" -v out="$3.part." '/^---- / { f = /^---- code / && index($0, m) > 0; n += f; next }
                   f && /^[0-9a-f][0-9a-f]( [0-9a-f][0-9a-f])*$/ { print > (out sprintf("%04d", n)) }' "$1"
    : >"$3.bin"
    : >"$3"
    local part base=0
    for part in "$3".part.*; do
        [ -e "$part" ] || break
        perl -ne 'print pack("H*", join("", split))' "$part" >"$part.bin"
        # Each dump on its own, read up to its int3 padding: what follows is data (constant
        # tables, addresses), which objdump decodes as whatever it resembles.
        "${objdump:?the caller names its objdump}" -D -b binary -mi386 -M intel --adjust-vma="$base" "$part.bin" |
            awk -F'\t' 'NF >= 3 { a = $1; gsub(/[ :]/, "", a); gsub(/ +/, " ", $3); if ($3 ~ /^int3 ?$/) exit; print a "\t" $3 }' >>"$3"
        cat "$part.bin" >>"$3.bin"
        base=$((base + $(stat -c %s "$part.bin")))
        rm -f "$part" "$part.bin"
    done
    [ -s "$3.bin" ] || fail "no code dumped for $2"
    [ -s "$3" ] || fail "objdump read nothing of $2"
}
