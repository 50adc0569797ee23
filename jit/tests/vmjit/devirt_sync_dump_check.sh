#!/usr/bin/env bash
# Guard merging over join code that holds a monitor: vj.DevirtSync runs on the VM with the class
# hierarchy, inlining, the bytecode optimizer and guard merging on, its output the interpreter's
# (the run a baseline entry kept in the folder KEPT, checked there against the reference runtimes).
#   devirt_sync_dump_check.sh "[EMULATOR] VMRUN" CLASSES OPTIONS(comma-separated) KEPT
# Its callers' join code holds the monitor enter of an inlined synchronized method (Box.put), in
# straight-line code (chain), at a branch (pick), in loops (pickLoop, chainLoop, run again with the
# loop tables built) and in a try region (chainTry); vj.SyncJoin.block's join code holds a block-
# level monitor enter and exit (no handler). After the guard merging, the monitor enter went
# onto both paths: a rare block (a slow path's copy of the join code) and a block off the rare
# paths each hold an enter of the same sync id, no guard is reached from a rare block going
# forward, and in the straight-line shapes the second guard holds its patch alone. The program
# then loads a class that overrides both guarded targets, so that every call takes the slow paths
# and their copies of the monitor enter; an index out of bounds inside the monitor leaves it there,
# caught in the method (chainTry) or in its caller: the monitor is given back each time (not held
# by the caller after the catch, taken by another thread). One patch record per guard.
vm=$1 cp=$2 copt=${3//,/;} kept=$4
. "$(dirname "$0")/dump_lib.sh" devirtsync
interpreted_output "$vm" "$cp" vj.DevirtSync "$tmp/int.out" "$kept" || fail "interpreted run"
debug='phases(il){vj/DevirtSync}{chain};phases(il){vj/DevirtSync}{pick};phases(il){vj/DevirtSync}{pickLoop};phases(il){vj/DevirtSync}{chainLoop};phases(il){vj/DevirtSync}{chainTry};phases(il){vj/SyncJoin}{block}'
# shellcheck disable=SC2086 # the emulator and the runner are separate words
LUMORA_COMPILEOPT="$copt;SKIP(quiet){vj/*}{i_*}" LUMORA_DEBUGOPT=$debug LUMORA_COMPILING="$tmp/history.txt" \
    timeout -k 5 300 $vm -cp "$cp" vj.DevirtSync >"$tmp/jit.out" 2>"$tmp/jit.err" </dev/null ||
    fail "compiled run: $(head -5 "$tmp/jit.err")"
program_output "$tmp/jit.out" | diff -u "$tmp/int.out" - >"$tmp/diff" || { head -30 "$tmp/diff"; fail "output differs"; }
grep -q '^heavy chain threw false chainLoop threw false taken' "$tmp/jit.out" ||
    fail "no run of the slow paths gave the monitor back"

# merged NAME SIG GUARDS ALONE: the checks of one method's dump after the guard merging, ALONE the
# number of guards that must hold their patch alone (or - for no such count).
merged() {
    local name=$1 sig=$2 want=$3 alone=$4 class=${5:-vj/DevirtSync}
    ir_dump "$tmp/jit.out" "{$class}{$name$sig}" cha_opt >"$tmp/$name"
    [ -s "$tmp/$name" ] || fail "no dump of $name after the guard merging"
    # Per block: ext word, guard or not, code count, the sync ids it enters ("block" for a block-level
# monitor enter), successors.
    awk '$1 == "BB" { b = $2; ext[b] = "0"; s[b] = ""; e[b] = ""
                      for (i = 3; i <= NF; i++) {
                          if ($i ~ /^ext=/) ext[b] = substr($i, 5)
                          if ($i ~ /^ncode=/) n[b] = substr($i, 7)
                          if ($i ~ /^succ=/) { t = $i; while (t !~ /}$/ && i < NF) { i++; t = t " " $i }; s[b] = t } }
                      order[++nb] = b; next }
         /^    \[/ { last[b] = $2; if ($2 ~ /^SYNCENTER/) { id = $2; sub(/.*\//, "", id); e[b] = e[b] "," id }
                    if ($2 == "MONITOR") e[b] = e[b] ",block" }
         END { for (k = 1; k <= nb; k++) { b = order[k]; gsub(/succ=\{|\}/, "", s[b])
                                          print b, ext[b], (last[b] ~ /^CHA_PATCH/ ? "G" : "-"), n[b], (e[b] == "" ? "-" : e[b]), s[b] } }' \
        "$tmp/$name" >"$tmp/$name.blocks"
    local -A gext gg gn genter gsucc
    local b e g c x s ng=0 nalone=0 r
    while read -r b e g c x s; do gext[$b]=$e; gg[$b]=$g; gn[$b]=$c; genter[$b]=$x; gsucc[$b]=$s; done <"$tmp/$name.blocks"
    for b in "${!gg[@]}"; do
        [ "${gg[$b]}" = G ] || continue
        ng=$((ng + 1))
        [ "${gn[$b]}" = 1 ] && nalone=$((nalone + 1))
    done
    [ "$ng" = "$want" ] || fail "$name has $ng guards after the merging, not $want"
    [ "$alone" = - ] || [ "$nalone" = "$alone" ] || fail "$name: $nalone guards hold their patch alone, not $alone"
    # The monitor's enter on both paths, under one sync id.
    local rare_ids= hot_ids=
    for b in "${!genter[@]}"; do
        [ "${genter[$b]}" = - ] && continue
        if (( 0x${gext[$b]} & 0x40 )); then rare_ids+=${genter[$b]}; else hot_ids+=${genter[$b]}; fi
    done
    [ -n "$rare_ids" ] || fail "$name: no rare block enters the monitor (the join code was not copied)"
    [ -n "$hot_ids" ] || fail "$name: no block off the rare paths enters the monitor"
    for x in ${rare_ids//,/ }; do
        [[ ,$hot_ids, == *",$x,"* ]] || fail "$name: the rare enter of sync id $x has no twin off the rare paths"
    done
    for r in "${!gext[@]}"; do
        (( 0x${gext[$r]} & 0x40 )) || continue
        local -A seen=()
        local work=("$r")
        while [ "${#work[@]}" -gt 0 ]; do
            b=${work[-1]}; unset 'work[-1]'
            for x in ${gsucc[$b]}; do
                (( x > b )) || continue
                [ -n "${seen[$x]:-}" ] && continue
                seen[$x]=1
                [ "${gg[$x]:--}" = G ] && fail "$name: the guard BB $x is reached from the rare BB $r"
                work+=("$x")
            done
        done
        unset seen
    done
}
merged chain '([Lvj/DevirtSync$Cell;Lvj/DevirtSync$Box;I)I' 2 1
merged pick '([Lvj/DevirtSync$Cell;Lvj/DevirtSync$Box;)I' 3 -
merged pickLoop '([Lvj/DevirtSync$Cell;Lvj/DevirtSync$Box;I)I' 2 -
merged chainLoop '([Lvj/DevirtSync$Cell;Lvj/DevirtSync$Box;II)I' 2 1
merged chainTry '([Lvj/DevirtSync$Cell;Lvj/DevirtSync$Box;I)I' 2 1
merged block '([Lvj/DevirtSync$Cell;Ljava/lang/Object;)I' 2 1 vj/SyncJoin

# One patch record per guard: every guard is withdrawn when the overriding class arrives.
for m in DevirtSync}{chain DevirtSync}{pick DevirtSync}{pickLoop DevirtSync}{chainLoop DevirtSync}{chainTry SyncJoin}{block; do
    g=$(grep -ac "^Guarded	{vj/$m} " "$tmp/history.txt")
    p=$(grep -ac "^Patched	{vj/$m}\$" "$tmp/history.txt")
    [ "$g" -gt 0 ] && [ "$g" = "$p" ] || fail "$m: $g guards, $p patched sites"
done

# pickLoop and chainLoop once more with the loop tables built (the options without NLOOPINFO,
# NBBDFSSORT and NDUPLPCNTR; the debug build checks the loop tables after the merging): their
# copies of the monitor enter lie in the loop, whose level lists them, and the output is still the
# interpreter's.
lcopt=$(tr ';' '\n' <<<"$copt" | grep -vx 'NLOOPINFO\|NBBDFSSORT\|NDUPLPCNTR' | paste -sd';')
# shellcheck disable=SC2086
LUMORA_COMPILEOPT="$lcopt;SKIP(quiet){vj/*}{i_*}" \
    LUMORA_DEBUGOPT='phases(il){vj/DevirtSync}{pickLoop};phases(il){vj/DevirtSync}{chainLoop}' \
    timeout -k 5 300 $vm -cp "$cp" vj.DevirtSync >"$tmp/loops.out" 2>"$tmp/loops.err" </dev/null ||
    fail "compiled run with loops: $(head -5 "$tmp/loops.err")"
program_output "$tmp/loops.out" | diff -u "$tmp/int.out" - >"$tmp/ldiff" || { head -30 "$tmp/ldiff"; fail "output differs with loops"; }
cp "$tmp/loops.out" "$tmp/jit.out"
merged pickLoop '([Lvj/DevirtSync$Cell;Lvj/DevirtSync$Box;I)I' 2 -
merged chainLoop '([Lvj/DevirtSync$Cell;Lvj/DevirtSync$Box;II)I' 2 1
for name in pickLoop chainLoop; do
    levels=" $(sed -n 's/^ *LEVEL .* blocks={\([0-9 ]*\)}.*/\1/p' "$tmp/$name" | tr '\n' ' ') "
    in_loop=0
    while read -r b a e _ _ x _; do
        [ "$x" != - ] && (( (0x$e & 0x40) && (0x$a & 1) )) && [[ $levels == *" $b "* ]] && in_loop=$((in_loop + 1))
    done < <(join -j1 <(sed -n 's/^  BB \([0-9]*\) attr=\([0-9a-f]*\) .*/\1 \2/p' "$tmp/$name" | sort -k1,1) \
                      <(sort -k1,1 "$tmp/$name.blocks"))
    [ "$in_loop" -gt 0 ] || fail "$name: no rare copy of the monitor enter is listed by its loop"
done
echo "vj.DevirtSync: output the interpreter's; the monitor enter in the join code of chain, pick, pickLoop and chainLoop (listed by their loops), chainTry and SyncJoin.block went onto both paths under one sync id, no guard reached from a rare block; the slow paths gave the monitor back, also when the array index threw; one patch record per guard"
