#!/usr/bin/env bash
# Trivial callees and Math methods, seen in the IR that the front end makes of vj.Trivial:
#   triv_dump_check.sh "[EMULATOR] VMRUN_G" CLASSES OPTIONS [KEPT]
# KEPT: the folder where the program's baseline entry kept its interpreted run, read instead of
# running the program interpreted again.
# vj.Trivial runs with the compile OPTIONS (which leave the trivial-callee expansion and the Math
# replacement on, and here let synchronized callees be expanded too: the method that calls one
# is then given up by a later stage, after this dump) and debug option bctraverse. The instructions that stand for a replaced call
# carry no bytecode position; the table below lists them, method by method and in block order,
# as the expansion rules give them for each call of the source: a pop of n argument words (POPn,
# with "!" when the receiver is checked for null), duplicate and swap, a typed store or load of a
# work local, constants with their value, static and field reads and writes by type, a class
# initialisation (CLINIT), a no-operation where nothing is left to do, a monitor enter and exit,
# and the arithmetic operation with its sub-operation that a Math call becomes. A call that stays
# a call (tan, IEEEremainder, the constructors, the calls with side effects, and Lazy.get, whose
# static is not resolved while Lazy is not initialised) has no line here.
# The program's output must be the interpreter's.
set -u
vm=$1 cp=$2 opts=$3 kept=${4:-}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/trivdump.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

expect='
Trivial.useStatics NOP POP4 PUTSTATIC_I PUTSTATIC_L PUTSTATIC_F PUTSTATIC_D PUTSTATIC_A ICONST=0 ICONST=2 ACONST=0 NOP SWAP POP1 ICONST=123456789 FCONST SCONST GETSTATIC_I GETSTATIC_L GETSTATIC_F GETSTATIC_D GETSTATIC_A ICONST=42 ACONST=0 PUTSTATIC_A ICONST=0 PUTSTATIC_I GETSTATIC_A GETSTATIC_I ICONST=1 PUTSTATIC_I GETSTATIC_I PUTFIELD_I GETFIELD_I
Trivial.staticFieldOfNull GETFIELD_I
Trivial.lazyUse CLINIT
Trivial$Box.orderOfChecks ISTORE DUP POP1! ILOAD PUTFIELD_I
Trivial$Box.useBox POP1! POP4! DUP POP1! SWAP POP1! POP1! ICONST=1 POP1! ACONST=0 POP1! SCONST ISTORE DUP POP1! ILOAD PUTFIELD_I LSTORE DUP POP1! LLOAD PUTFIELD_L FSTORE DUP POP1! FLOAD PUTFIELD_F DSTORE DUP POP1! DLOAD PUTFIELD_D ASTORE DUP POP1! ALOAD PUTFIELD_A DUP POP1! GETFIELD_I DUP POP1! GETFIELD_L DUP POP1! GETFIELD_F DUP POP1! GETFIELD_D DUP POP1! GETFIELD_A DUP POP1! ACONST=0 PUTFIELD_A DUP POP1! GETFIELD_A DUP POP1! ICONST=0 PUTFIELD_I DUP POP1! GETFIELD_I DUP POP1! ICONST=1 PUTFIELD_I DUP POP1! GETFIELD_I XSTORE DUP POP1! SYNCENTER/1 GETFIELD_I SYNCEXIT/1
Trivial.mathInt IOP1/23 IOP2/7 IOP2/8
Trivial.mathLong LOP1/23 LOP2/7 LOP2/8
Trivial.mathFloat FOP1/23 F2I/37
Trivial.mathDouble DOP1/23 DOP1/33 DOP1/35 DOP1/34 DOP1/36 D2L/37
Trivial.mathTrig DOP1/25 DOP1/26
Trivial.mathFloatMinMax FOP2/7 FOP2/8
Trivial.mathDoubleMinMax DOP2/7 DOP2/8
Trivial.mathLibrary DOP1/28 DOP1/29 DOP1/30 DOP1/31 DOP1/32
Trivial.mathTwo DOP2/10 DOP2/11
'

export VARDEN_MIXED_MODE_THRESHOLD=2
# shellcheck disable=SC2086 # the emulator and the runner are separate words
LUMORA_COMPILEOPT="$opts;SKIP(quiet){vj/*}{i_*}" LUMORA_DEBUGOPT='bctraverse{vj/*}{*}' \
    timeout -k 5 300 $vm -cp "$cp" vj.Trivial >"$tmp/run.out" 2>"$tmp/run.err" </dev/null || fail "the run failed"
[ -s "$tmp/run.err" ] && { cat "$tmp/run.err"; fail "the run wrote errors"; }
# shellcheck disable=SC2086
# the interpreted run kept by the program's baseline entry when one is named, else run here
if [ -n "$kept" ]; then
    cp "$kept/int.out" "$tmp/int.out" 2>/dev/null || fail "no interpreted run kept in $kept"
else
    timeout -k 5 300 $vm -Djava.compiler=NONE -cp "$cp" vj.Trivial >"$tmp/int.out" 2>/dev/null </dev/null
fi
grep -v -e '^---- IR ' -e '^  ' "$tmp/run.out" | cmp -s - "$tmp/int.out" || fail "output differs from the interpreter's"

# The replacement instructions of one method's dump, named as in the table.
names() {
    awk '
    function hex(s,   i, v, c) { v = 0; for (i = 1; i <= length(s); i++) { c = index("0123456789abcdef", substr(s, i, 1)); v = v * 16 + c - 1 } return v }
    / pc=-1 / {
        opc = ""; attr = 0; idx = 0; imm = ""
        for (i = 1; i <= NF; i++) {
            split($i, kv, "=")
            if (kv[1] == "opc") opc = kv[2] + 0
            else if (kv[1] == "attr") attr = hex(kv[2])
            else if (kv[1] == "idx") idx = hex(kv[2])
            else if (kv[1] == "imm") imm = kv[2]
        }
        sub_op = int(attr / 65536) % 16; low = idx % 65536
        split("I L F D A", t, " ")
        if (opc == 0) n = sub_op == 3 ? "CLINIT" : sub_op == 5 ? "NOP" : "OTHER/" sub_op
        else if (opc == 108) n = "POP" low (sub_op == 1 ? "!" : "")
        else if (opc == 98) n = "DUP"
        else if (opc == 104) n = "SWAP"
        else if (opc == 115) n = "XSTORE"
        else if (opc == 2) n = "ICONST=" imm
        else if (opc == 36) n = "ACONST=" imm
        else if (opc == 20) n = "FCONST"
        else if (opc == 105) n = "SCONST"
        else if (opc == 168) n = "SYNCENTER/" sub_op
        else if (opc == 169) n = "SYNCEXIT/" sub_op
        else if (opc >= 60 && opc <= 64) n = "GETFIELD_" t[opc - 59]
        else if (opc >= 65 && opc <= 69) n = "PUTFIELD_" t[opc - 64]
        else if (opc >= 70 && opc <= 74) n = "GETSTATIC_" t[opc - 69]
        else if (opc >= 75 && opc <= 79) n = "PUTSTATIC_" t[opc - 74]
        else if (opc == 3) n = "ISTORE"; else if (opc == 12) n = "LSTORE"; else if (opc == 21) n = "FSTORE"
        else if (opc == 29) n = "DSTORE"; else if (opc == 37) n = "ASTORE"
        else if (opc == 1) n = "ILOAD"; else if (opc == 10) n = "LLOAD"; else if (opc == 19) n = "FLOAD"
        else if (opc == 27) n = "DLOAD"; else if (opc == 35) n = "ALOAD"
        else if (opc == 5) n = "IOP1/" low; else if (opc == 4) n = "IOP2/" low
        else if (opc == 15) n = "LOP1/" low; else if (opc == 13) n = "LOP2/" low
        else if (opc == 23) n = "FOP1/" low; else if (opc == 22) n = "FOP2/" low
        else if (opc == 31) n = "DOP1/" low; else if (opc == 30) n = "DOP2/" low
        else if (opc == 90) n = "F2I/" low; else if (opc == 94) n = "D2L/" low
        else n = "OPC" opc
        line = line (line == "" ? "" : " ") n
    }
    END { print line }'
}

n=0
while read -r m want; do
    [ -n "$m" ] || continue
    cls=${m%%.*} meth=${m#*.}
    pat="^---- IR \\{vj/${cls//\$/\\\$}\\}\\{$meth\\("
    awk -v pat="$pat" '$0 ~ pat { p = 1; next } p && /^---- IR / { p = 0 } p' "$tmp/run.out" >"$tmp/m.txt"
    grep -q '^  BB ' "$tmp/m.txt" || fail "no dump of $m"
    got=$(names <"$tmp/m.txt")
    [ "$got" = "$want" ] || fail "$m: replacements are [$got], want [$want]"
    n=$((n + 1))
done <<<"$expect"
echo "ok: $n methods"
