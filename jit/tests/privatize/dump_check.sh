#!/usr/bin/env bash
# The IR after the bytecode optimizer (debug option bopt), shapes worked out from the sources of
# vj.Privatize:
#   dump_check.sh "[EMULATOR] VMRUN" CLASSES CACHING_OPTIONS FLOW_OPTIONS
# Caching, readOnly: the pseudo entry leads to a block outside the loop that reads limit (int),
# total (long), data (reference) and sStep (static) into new locals (ISTORE, LSTORE, ASTORE,
# ISTORE at or above the old nlocals); the loop reads none of those fields, only the new locals.
# Privatization, dumpLoop: limit is read before the loop and kept in a new local (the read, then
# ISTORE into it), which the loop reads instead of the field; total is neither read nor written
# in the loop (no long field access there) but through a new pair of locals, and written back
# (LLOAD, LPUTFIELD) in a block after the loop. Both runs print what the interpreter prints.
set -u
vm=$1 cp=$2 copts=$3 fopts=$4
tmp=$(mktemp -d "${TMPDIR:-/tmp}/privdump.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export VARDEN_MIXED_MODE_THRESHOLD=2
# shellcheck disable=SC2086 # the emulator and the runner are separate words
timeout -k 5 300 $vm -Djava.compiler=NONE -cp "$cp" vj.Privatize >"$tmp/int" 2>/dev/null </dev/null
run() { # run <tag> <options> <method>
    # shellcheck disable=SC2086
    LUMORA_COMPILEOPT="$2" LUMORA_DEBUGOPT="bopt{vj/Privatize}{$3}" timeout -k 5 300 $vm -cp "$cp" vj.Privatize \
        >"$tmp/$1.out" 2>"$tmp/$1.err" </dev/null || fail "$1 run failed"
    grep -v -e '^---- IR ' -e '^  ' "$tmp/$1.out" | cmp -s - "$tmp/int" || fail "$1: output differs from the interpreter's"
    sed -n "/^---- IR {vj\/Privatize}{$3(I)I} after the bytecode optimizer/,/^  dfs=/p" "$tmp/$1.out" >"$tmp/$1.ir"
    [ -s "$tmp/$1.ir" ] || fail "$1: no dump of $3"
}
# The blocks as lines "<block> <in loop 0/1> <opc>:<idx> ...", successors after "|".
blocks() {
    awk '
        /^  BB / {
            if (blk != "") print line
            blk = $2; a = substr($3, 6); inloop = (index("13579bdf", substr(a, 8, 1)) > 0) ? 1 : 0
            match($0, /succ=\{[0-9 ]*\}/); succ = substr($0, RSTART + 6, RLENGTH - 7)
            line = blk " " inloop " |" succ "|"
            next
        }
        /^    \[/ {
            match($0, /opc=[0-9]+/); o = substr($0, RSTART + 4, RLENGTH - 4)
            match($0, /idx=[0-9a-f]+/); x = substr($0, RSTART + 4, RLENGTH - 4)
            line = line " " o ":" x
        }
        END { if (blk != "") print line }' "$1"
}

run caching "$copts" readOnly
n=$(sed -n 's/.*nlocals=\([0-9]*\).*/\1/p' "$tmp/caching.ir")
blocks "$tmp/caching.ir" >"$tmp/caching.blk"
# readOnly(int n) has locals this, n, s, i: the four new ones take 4, 5 and 6, 7, 8.
[ "$n" = 9 ] || fail "caching: nlocals $n, not 9"
grep -q '^[0-9]* 0 .* 35:0 60:0 3:4 35:0 61:0 12:5 35:0 64:0 37:7 70:0 3:8$' "$tmp/caching.blk" ||
    fail "caching: no cache block with the four reads into locals 4, 5, 7 and 8"
awk '$2 == 1' "$tmp/caching.blk" | grep -q -E ' (60|61|64|70):' && fail "caching: a field read left in the loop"
for l in 1:4 10:5 35:7 1:8; do
    awk '$2 == 1' "$tmp/caching.blk" | grep -q " $l\( \|$\)" || fail "caching: the loop does not read local ${l#*:}"
done

run flow "$fopts" dumpLoop
blocks "$tmp/flow.ir" >"$tmp/flow.blk"
# dumpLoop(int n) has locals this, n, s, i (0 to 3); the new ones are 4 and up.
awk '$2 == 1' "$tmp/flow.blk" | grep -q -E ' (61|66):' && fail "flow: total is still read or written in the loop"
awk '$2 == 1' "$tmp/flow.blk" | grep -q -E ' (10|12):([4-9]|[1-9][0-9])( |$)' || fail "flow: the loop does not use total's locals"
# limit: the read before the loop goes on into a new local, which the loop reads.
lim=$(awk '$2 == 0' "$tmp/flow.blk" | grep -o ' 60:0 3:[0-9a-f]*' | head -1 | sed 's/.*3://')
[ -n "$lim" ] && [ $((16#$lim)) -ge 4 ] || fail "flow: no read of limit into a new local before the loop"
awk '$2 == 1' "$tmp/flow.blk" | grep -q " 1:$lim\( \|$\)" || fail "flow: the loop does not read local $lim"
# The write-back: a block outside the loop, reached from a loop block, loads total's locals and
# writes the field.
awk '
    { inl[$1] = $2; split($0, p, "|"); succ[$1] = p[2]; body[$1] = p[3] }
    END {
        for (b in inl) {
            if (inl[b] != 1) continue
            n = split(succ[b], s, " ")
            for (k = 1; k <= n; k++)
                if (inl[s[k]] == 0 && body[s[k]] ~ / 10:[0-9a-f]+ 66:/) found = 1
        }
        exit found ? 0 : 1
    }' "$tmp/flow.blk" || fail "flow: no write-back of total right after the loop"
echo "ok"
