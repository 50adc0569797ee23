#!/usr/bin/env bash
# Guard chains and interlocking guards in the IR dump: vj.DevirtChain runs on the VM with the
# class hierarchy, inlining, the bytecode optimizer and guard merging on, its output the
# interpreter's.
# chain's three guarded calls, after the guard merging: every guard but the first holds its patch
# alone (the code between the calls went onto both paths), no rare block enters a guard (each slow
# path runs straight into the next call's slow path), and the later guards' patch targets are
# blocks of their own holding one jump; after the rare-path reordering the rare blocks come last.
# build's receiver comes from Maker.make, inlined behind a patch: on the guarded path it is a
# Square made by `new`, on the slow path any Shape, so measure's area call is bound to Square.area
# and inlined behind a second patch of Maker.make (an interlocking one: idx1 0x0012, no receiver
# local) whose target holds the dispatched call. The compile history shows the guards, their
# withdrawal and patching as the overriding classes arrive, one patched line per guard.
# pick's first guarded call joins at a branch to two more: its slow path runs into theirs.
# produce's maker is too large to inline: its call is made direct behind a guard, and the shape
# it makes meets the slow path's at the join in a local of its own.
# Under NCHAOPT the merging check fails; with the interlocking guards switched off
# (LUMORA_MI2CONTROL=SW4A_INTERLOCK_CHAPATCH) the build check fails.
#
#   devirt_chain_dump_check.sh "<vm command>" <classpath> <options, comma-separated> <history lines>
set -uo pipefail
vm=$1 cp=$2 copt=${3//,/;} lines=$4
tmp=$(mktemp -d "${TMPDIR:-/tmp}/devirtchain.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export VARDEN_MIXED_MODE_THRESHOLD=2
# shellcheck disable=SC2086 # the emulator and the runner are separate words
timeout -k 5 300 $vm -Djava.compiler=NONE -cp "$cp" vj.DevirtChain > "$tmp/int.out" 2>&1 || fail "interpreted run"
# shellcheck disable=SC2086
LUMORA_COMPILEOPT="$copt;SKIP(quiet){vj/*}{i_*}" \
    LUMORA_DEBUGOPT='bopt{vj/DevirtChain}{blend};phases(il){vj/DevirtChain}{chain};qopt{vj/DevirtChain}{chain};phases(il){vj/DevirtChain}{pick};qopt{vj/DevirtChain}{pick};phases(il){vj/DevirtChain}{pickLoop};phases(il){vj/DevirtChain}{pickTry};phases(il){vj/DevirtChain}{pickCall};bopt{vj/DevirtChain}{build};bopt{vj/DevirtChain}{hold};bopt{vj/DevirtChain}{nest};bopt{vj/DevirtChain}{produce}' \
    LUMORA_COMPILING="$tmp/history.txt" timeout -k 5 300 $vm -cp "$cp" vj.DevirtChain > "$tmp/jit.out" 2>&1 ||
    fail "compiled run"
grep -v '^\(----\| \)' "$tmp/jit.out" > "$tmp/jit.prog"
diff -u "$tmp/int.out" "$tmp/jit.prog" > "$tmp/diff" || { head -30 "$tmp/diff"; fail "output differs"; }

# The first dump of one method at one stage: its lines up to the next dump or program line.
dump() { awk -v h="$1" 'index($0, "---- IR ") == 1 { on = index($0, h) > 0; if (on) n++; next }
                        on && n == 1 && /^ / { print } !/^ / { on = 0 }' "$tmp/jit.out"; }

# --- chain after the guard merging
dump '{vj/DevirtChain}{chain([Lvj/DevirtChain$Cell;)I} after cha_opt' > "$tmp/merged"
[ -s "$tmp/merged" ] || fail "no dump of chain after the guard merging"
# Per block: ext word, successors, code count, last code.
awk '$1 == "BB" { b = $2; ext[b] = ""; for (i = 3; i <= NF; i++) {
                      if ($i ~ /^ext=/) ext[b] = substr($i, 5)
                      if ($i ~ /^succ=/) { s = $i; while (s !~ /}$/ && i < NF) { i++; s = s " " $i }; succ[b] = s }
                      if ($i ~ /^ncode=/) n[b] = substr($i, 7) }
                  order[++nb] = b; next }
     /^    \[/ { last[b] = $2 }
     END { for (k = 1; k <= nb; k++) { b = order[k]; gsub(/succ=\{|\}/, "", succ[b])
                                      print b, ext[b], n[b], (last[b] == "" ? "-" : last[b]), succ[b] } }' \
    "$tmp/merged" > "$tmp/blocks"
declare -A ext ncode lastc succs
while read -r b e c l s; do ext[$b]=$e; ncode[$b]=$c; lastc[$b]=$l; succs[$b]=$s; done < "$tmp/blocks"
guards=()
for b in $(awk '{print $1}' "$tmp/blocks"); do
    [[ ${lastc[$b]} == CHA_PATCH/* ]] && guards+=("$b")
done
[ "${#guards[@]}" = 3 ] || fail "chain has ${#guards[@]} guards after the merging, not 3"
alone=0
for g in "${guards[@]}"; do
    idx1=${lastc[$g]#CHA_PATCH/}
    read -r s0 s1 <<< "${succs[$g]}"
    # Operation 1: the patch target is successor 1; operation 2: successor 0.
    if (( (idx1 & 15) == 1 )); then t=$s1; else t=$s0; fi
    (( 0x${ext[$t]} & 0x40 )) || fail "guard BB $g's patch target BB $t is not rare"
    if [ "${ncode[$g]}" = 1 ]; then
        alone=$((alone + 1))
        [ "${ncode[$t]}" = 1 ] && [[ ${lastc[$t]} == GOTO* ]] ||
            fail "merged guard BB $g's patch target BB $t is not a block of one jump (${lastc[$t]})"
    fi
    # No rare block enters a guard.
    for b in "${!succs[@]}"; do
        (( 0x${ext[$b]:-0} & 0x40 )) || continue
        for x in ${succs[$b]}; do
            [ "$x" = "$g" ] && fail "the rare BB $b enters the guard BB $g: the chain is not merged"
        done
    done
done
[ "$alone" = 2 ] || fail "$alone guards of chain hold their patch alone, not 2"

dump '{vj/DevirtChain}{chain([Lvj/DevirtChain$Cell;)I} after the rare-path reordering' > "$tmp/reordered"
[ -s "$tmp/reordered" ] || fail "no dump of chain after the rare-path reordering"
declare -A rext
while read -r b e; do rext[$b]=$e; done < <(sed -n 's/^  BB \([0-9]*\) .* ext=\([0-9a-f]*\) .*/\1 \2/p' "$tmp/reordered")
read -r -a order < <(sed -n 's/^  dfs={\(.*\)}/\1/p' "$tmp/reordered")
seen=
for ((i = 0; i < ${#order[@]} - 1; i++)); do
    b=${order[$i]}
    if (( 0x${rext[$b]} & 0x40 )); then seen=$b; elif [ -n "$seen" ]; then fail "BB $b after the rare BB $seen in ${order[*]}"; fi
done
[ -n "$seen" ] || fail "chain has no rare block"

# --- build after the bytecode optimizer
dump '{vj/DevirtChain}{build([Lvj/DevirtChain$Maker;I)I} after the bytecode optimizer' > "$tmp/build"
[ -s "$tmp/build" ] || fail "no dump of build"
grep -q 'frame .*{vj/DevirtChain$Maker}{make(I)Lvj/DevirtChain$Shape;} in frame 0' "$tmp/build" ||
    fail "Maker.make not inlined in build"
grep -q 'frame .*{vj/DevirtChain$Square}{area()I} in frame ' "$tmp/build" || fail "Square.area not inlined in build"
n=0 ilg=0
while read -r guard; do
    idx=$(sed -n 's/.* idx=\([0-9a-f]*\).*/\1/p' <<< "$guard")
    n=$((n + 1))
    case $(( 0x$idx & 0xffff )) in
    $(( 0x1012 ))) ;;
    $(( 0x0012 ))) ilg=$((ilg + 1))
        t=$(( 0x$idx >> 16 ))
        awk -v b="$t" '$1 == "BB" { on = $2 == b; next } on' "$tmp/build" | grep -q ' opc=53 ' ||
            fail "the interlocking patch's target BB $t holds no dispatched call" ;;
    *) fail "a patch of build has idx1 $(( 0x$idx & 0xffff )): $guard" ;;
    esac
done < <(grep ' opc=155 ' "$tmp/build")
[ "$n" = 2 ] || fail "build has $n class-hierarchy patches, not 2"
[ "$ilg" = 1 ] || fail "build has $ilg interlocking patches, not 1"

# --- pick after the guard merging: its first guarded call's join branches to one of two more
# guarded calls. The join code went onto the slow path with a copy of the branch that leads
# straight into the slow paths of the later calls: from no rare block is a guard reached.
dump '{vj/DevirtChain}{pick([Lvj/DevirtChain$Cell;)I} after cha_opt' > "$tmp/pick"
[ -s "$tmp/pick" ] || fail "no dump of pick after the guard merging"
awk '$1 == "BB" { b = $2; ext[b] = "0"; s[b] = ""
                  for (i = 3; i <= NF; i++) {
                      if ($i ~ /^ext=/) ext[b] = substr($i, 5)
                      if ($i ~ /^succ=/) { t = $i; while (t !~ /}$/ && i < NF) { i++; t = t " " $i }; s[b] = t } }
                  order[++nb] = b; next }
     /^    \[/ { last[b] = $2 }
     END { for (k = 1; k <= nb; k++) { b = order[k]; gsub(/succ=\{|\}/, "", s[b])
                                      print b, ext[b], (last[b] ~ /^CHA_PATCH/ ? "G" : "-"), s[b] } }' \
    "$tmp/pick" > "$tmp/pblocks"
declare -A pext pg psucc
while read -r b e g s; do pext[$b]=$e; pg[$b]=$g; psucc[$b]=$s; done < "$tmp/pblocks"
ng=0
for b in "${!pg[@]}"; do [ "${pg[$b]}" = G ] && ng=$((ng + 1)); done
[ "$ng" = 3 ] || fail "pick has $ng guards after the merging, not 3"
for r in "${!pext[@]}"; do
    (( 0x${pext[$r]} & 0x40 )) || continue
    declare -A seen=()
    work=("$r")
    while [ "${#work[@]}" -gt 0 ]; do
        b=${work[-1]}; unset 'work[-1]'
        for x in ${psucc[$b]}; do
            [ -n "${seen[$x]:-}" ] && continue
            seen[$x]=1
            [ "${pg[$x]:--}" = G ] && fail "pick: the guard BB $x is reached from the rare BB $r"
            work+=("$x")
        done
    done
    unset seen
done

# --- pick's shape in a loop whose join also leaves the loop (pickLoop), in a try region
# (pickTry) and with a call in the join's code (pickCall): after the guard merging no guard is
# reached from a rare block going forward (a loop's backward edge starts the next iteration on the
# hot path); pickCall's slow path makes the call in a rare copy of the join.
slow_paths_pass_no_guard() {
    local name=$1 sig=$2 want=$3
    dump "{vj/DevirtChain}{$name$sig} after cha_opt" > "$tmp/$name"
    [ -s "$tmp/$name" ] || fail "no dump of $name after the guard merging"
    awk '$1 == "BB" { b = $2; ext[b] = "0"; s[b] = ""; calls[b] = 0
                      for (i = 3; i <= NF; i++) {
                          if ($i ~ /^ext=/) ext[b] = substr($i, 5)
                          if ($i ~ /^succ=/) { t = $i; while (t !~ /}$/ && i < NF) { i++; t = t " " $i }; s[b] = t } }
                      order[++nb] = b; next }
         /^    \[/ { last[b] = $2; if ($2 ~ /INVOKE/) calls[b]++ }
         END { for (k = 1; k <= nb; k++) { b = order[k]; gsub(/succ=\{|\}/, "", s[b])
                                          print b, ext[b], (last[b] ~ /^CHA_PATCH/ ? "G" : "-"), calls[b], s[b] } }' \
        "$tmp/$name" > "$tmp/$name.blocks"
    local -A gext gg gcalls gsucc
    local b e g c s ng=0 r x
    while read -r b e g c s; do gext[$b]=$e; gg[$b]=$g; gcalls[$b]=$c; gsucc[$b]=$s; done < "$tmp/$name.blocks"
    for b in "${!gg[@]}"; do [ "${gg[$b]}" = G ] && ng=$((ng + 1)); done
    [ "$ng" = "$want" ] || fail "$name has $ng guards after the merging, not $want"
    rare_join_calls=0
    for r in "${!gext[@]}"; do
        (( 0x${gext[$r]} & 0x40 )) || continue
        (( 0x${gext[$r]} & 0x800 )) && [ "${gcalls[$r]}" -gt 0 ] && rare_join_calls=$((rare_join_calls + 1))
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
slow_paths_pass_no_guard pickLoop '([Lvj/DevirtChain$Cell;I)I' 2
slow_paths_pass_no_guard pickTry '([Lvj/DevirtChain$Cell;)I' 3
slow_paths_pass_no_guard pickCall '([Lvj/DevirtChain$Cell;)I' 3
[ "$rare_join_calls" -gt 0 ] || fail "pickCall: no rare copy of the join makes the call"

# pickLoop once more with the loop tables built (the options without NLOOPINFO, NBBDFSSORT and
# NDUPLPCNTR): the slow path's copy of the join lies in the loop, whose level lists it (the debug
# build checks the loop tables after the merging), and the output is still the interpreter's.
lcopt=$(tr ';' '\n' <<< "$copt" | grep -vx 'NLOOPINFO\|NBBDFSSORT\|NDUPLPCNTR' | paste -sd';')
# shellcheck disable=SC2086
LUMORA_COMPILEOPT="$lcopt;SKIP(quiet){vj/*}{i_*}" LUMORA_DEBUGOPT='phases(il){vj/DevirtChain}{pickLoop}' \
    timeout -k 5 300 $vm -cp "$cp" vj.DevirtChain > "$tmp/loops.out" 2>&1 || fail "compiled run with loops"
grep -v '^\(----\| \)' "$tmp/loops.out" | diff -u "$tmp/int.out" - > "$tmp/ldiff" ||
    { head -30 "$tmp/ldiff"; fail "output differs with loops"; }
mv "$tmp/jit.out" "$tmp/jit.keep" && cp "$tmp/loops.out" "$tmp/jit.out"
slow_paths_pass_no_guard pickLoop '([Lvj/DevirtChain$Cell;I)I' 2
levels=" $(sed -n 's/^ *LEVEL .* blocks={\([0-9 ]*\)}.*/\1/p' "$tmp/pickLoop" | tr '\n' ' ') "
in_loop=0
while read -r b a e; do
    (( (0x$e & 0x840) == 0x840 && (0x$a & 1) )) && [[ $levels == *" $b "* ]] && in_loop=$((in_loop + 1))
done < <(sed -n 's/^  BB \([0-9]*\) attr=\([0-9a-f]*\) ext=\([0-9a-f]*\) .*/\1 \2 \3/p' "$tmp/pickLoop")
[ "$in_loop" -gt 0 ] || fail "pickLoop: no rare copy of the join is listed by its loop"
mv "$tmp/jit.keep" "$tmp/jit.out"

# --- produce after the bytecode optimizer: Factory.make is too large to inline, its call is made
# direct behind the guard. The shape meets at the join in a local of its own: the join block
# starts with its load, and each of the join's two predecessors ends in a call (the direct one,
# invoke op 4; the dispatched one of the slow path, marked 0x8000000) and the store of that local.
dump '{vj/DevirtChain}{produce([Lvj/DevirtChain$Factory;I)I} after the bytecode optimizer' > "$tmp/produce"
[ -s "$tmp/produce" ] || fail "no dump of produce"
grep -q 'frame .*{vj/DevirtChain$Factory}{make' "$tmp/produce" && fail "Factory.make inlined in produce"
awk '$1 == "BB" { b = $2; ext[b] = ""; succ[b] = ""
                  for (i = 3; i <= NF; i++) {
                      if ($i ~ /^ext=/) ext[b] = substr($i, 5)
                      if ($i ~ /^succ=/) { s = $i; while (s !~ /}$/ && i < NF) { i++; s = s " " $i }; succ[b] = s } }
                  n[b] = 0; next }
     /^    \[/ { k = n[b]++; opc[b, k] = substr($3, 5); attr[b, k] = substr($4, 6); idx[b, k] = substr($6, 5) }
     END { for (b in ext) { gsub(/succ=\{|\}/, "", succ[b]); print "B", b, ext[b], succ[b] }
           for (key in opc) { split(key, p, SUBSEP); print "C", p[1], p[2], opc[key], attr[key], idx[key] } }' \
    "$tmp/produce" > "$tmp/pcodes"
joins=0
while read -r _ j e _; do
    (( 0x$e & 0x800 )) || continue
    read -r jopc jidx < <(awk -v b="$j" '$1 == "C" && $2 == b && $3 == 0 { print $4, $6 }' "$tmp/pcodes")
    [ "$jopc" = 35 ] || continue
    direct=0 slow=0
    for p in $(awk -v b="$j" '$1 == "B" { for (i = 4; i <= NF; i++) if ($i == b) print $2 }' "$tmp/pcodes"); do
        last=$(awk -v b="$p" '$1 == "C" && $2 == b && $3 > m { m = $3 } END { print m }' "$tmp/pcodes")
        read -r sopc _ sidx < <(awk -v b="$p" -v k="$last" '$1 == "C" && $2 == b && $3 == k { print $4, $5, $6 }' "$tmp/pcodes")
        read -r copc cattr _ < <(awk -v b="$p" -v k="$((last - 1))" '$1 == "C" && $2 == b && $3 == k { print $4, $5, $6 }' "$tmp/pcodes")
        [ "$sopc" = 37 ] && [ "$sidx" = "$jidx" ] && (( copc >= 53 && copc <= 59 )) || continue
        if (( 0x$cattr & 0x8000000 )); then slow=$((slow + 1)); elif (( (0x$cattr >> 16 & 15) == 4 )); then direct=$((direct + 1)); fi
    done
    [ "$direct" = 1 ] && [ "$slow" = 1 ] && joins=$((joins + 1))
done < <(grep '^B ' "$tmp/pcodes")
[ "$joins" = 1 ] || fail "produce has no join loading the result that its direct and its dispatched call store"

# --- blend after the bytecode optimizer: both calls on c are guarded by patches that name c's own
# local 0 as the receiver, and no guard block stores an argument into a local of its own. tilt's
# arguments store to a static: they run once before the guard and stay on the stack, its slow
# path holds the dispatched call alone; mix's pushes are repeated on both paths, its slow path
# loading c again.
dump '{vj/DevirtChain}{blend(Lvj/DevirtChain$Cell;I)I} after the bytecode optimizer' > "$tmp/blend"
[ -s "$tmp/blend" ] || fail "no dump of blend"
awk '$1 == "BB" { b = $2; s[b] = ""; for (i = 3; i <= NF; i++) if ($i ~ /^succ=/) {
                      t = $i; while (t !~ /}$/ && i < NF) { i++; t = t " " $i }; s[b] = t }; n[b] = 0; next }
     /^    \[/ { k = n[b]++; opc[b, k] = substr($3, 5); ext[b, k] = substr($5, 5); idx[b, k] = substr($6, 5) }
     END { for (b in n) { gsub(/succ=\{|\}/, "", s[b]); line = b " " n[b] " " s[b]
                          for (k = 0; k < n[b]; k++) line = line " |" opc[b, k] ":" ext[b, k] ":" idx[b, k]
                          print line } }' "$tmp/blend" > "$tmp/bblocks"
declare -A bsucc bcodes
while read -r b _ rest; do bcodes[$b]="|${rest#*|}"; bsucc[$b]=${rest%% |*}; done < "$tmp/bblocks"
kept=0 repeated=0 nb=0
for b in "${!bcodes[@]}"; do
    [[ ${bcodes[$b]} == *"|155:"* ]] || continue
    nb=$((nb + 1))
    patch=${bcodes[$b]##*|}
    IFS=: read -r _ pext pidx <<< "$patch"
    (( (0x$pidx & 0x3000) == 0x1000 )) && [ "$pext" = 0 ] || fail "blend: the patch of BB $b does not name local 0 ($patch)"
    for code in ${bcodes[$b]//|/ }; do
        # blend's own locals are c, k and r (0-2).
        case ${code%%:*} in 3|12|21|30|37) (( 0x${code##*:} < 3 )) || fail "blend: the guard BB $b stores into a local ($code)";; esac
    done
    # Operation 2 (jump path): the patch target is successor 0.
    read -r s0 s1 <<< "${bsucc[$b]}"
    if (( (0x$pidx & 15) == 1 )); then t=$s1; else t=$s0; fi
    first=${bcodes[$t]#|}; first=${first%%|*}; first=${first// /}
    case ${first%%:*} in
    53) [[ ${bcodes[$b]} == *"|75:"* ]] && kept=$((kept + 1)) ;;
    35) [ "$(cut -d: -f3 <<< "$first")" = 0 ] && repeated=$((repeated + 1)) ;;
    esac
done
[ "$nb" = 2 ] && [ "$kept" = 1 ] && [ "$repeated" = 1 ] ||
    fail "blend: $nb guards, $kept with the arguments kept on the stack, $repeated with the pushes repeated"

# --- hold after the bytecode optimizer. Counted by hand from the source: hold makes four
# dispatched calls, Cell.mix twice and Cell.tilt twice; when hold is compiled the loaded
# subclasses (HeavyCell, LightCell) override neither, so each call gets one virtual patch guard:
# four guards. Their receivers:
#   cs[k & 1].mix(..)  an array element made in the call block: copied (opcode 115) right after
#                      its AALOAD (40) into a new local;
#   fetch(cs, k).tilt  the result of a call, which ends the block before: its push is not in the
#                      call block, so every argument is stored (last first: ISTORE b, ISTORE a,
#                      ASTORE receiver) into new locals and reloaded on both paths;
#   h.cell.mix(..)     a field read in the call block: copied right after its AGETFIELD (64);
#   c.tilt(k, (c = cs[0]).v + ..)  loaded from the local c (ALOAD 35), which the arguments then
#                      assign: the guard cannot read c, so the value pushed is copied right after
#                      its ALOAD.
# So 4 guards, 3 copying their receiver (producers 35, 40, 64) and 1 storing the arguments. A copy
# goes into a local above hold's own cs, h, c, k, a, b, d, e (0-7), once, with no store of an
# argument before the patch (the arguments stay on the stack), and the patch target starts with
# the dispatched call itself.
dump '{vj/DevirtChain}{hold([Lvj/DevirtChain$Cell;Lvj/DevirtChain$Holder;Lvj/DevirtChain$Cell;I)I} after the bytecode optimizer' > "$tmp/hold"
[ -s "$tmp/hold" ] || fail "no dump of hold"
awk '$1 == "BB" { b = $2; s[b] = ""; for (i = 3; i <= NF; i++) if ($i ~ /^succ=/) {
                      t = $i; while (t !~ /}$/ && i < NF) { i++; t = t " " $i }; s[b] = t }; n[b] = 0; next }
     /^    \[/ { k = n[b]++; opc[b, k] = substr($3, 5); ext[b, k] = substr($5, 5); idx[b, k] = substr($6, 5) }
     END { for (b in n) { gsub(/succ=\{|\}/, "", s[b]); line = b " " n[b] " " s[b]
                          for (k = 0; k < n[b]; k++) line = line " |" opc[b, k] ":" ext[b, k] ":" idx[b, k]
                          print line } }' "$tmp/hold" > "$tmp/hblocks"
declare -A hsucc hcodes
while read -r b _ rest; do hcodes[$b]="|${rest#*|}"; hsucc[$b]=${rest%% |*}; done < "$tmp/hblocks"
nh=0 nheld=0 nspill=0 producers=()
for b in "${!hcodes[@]}"; do
    [[ ${hcodes[$b]} == *"|155:"* ]] || continue
    nh=$((nh + 1))
    patch=${hcodes[$b]##*|}
    IFS=: read -r _ pext pidx <<< "$patch"
    (( (0x$pidx & 0x3000) == 0x1000 )) || fail "hold: the patch of BB $b names no receiver local ($patch)"
    read -ra codes <<< "${hcodes[$b]//|/ }"
    nc=${#codes[@]}
    # The spill form stores the arguments right before the patch.
    held=0 stores=0 before=${codes[nc - 2]}
    case ${before%%:*} in 3|12|21|30|37) stores=1 ;; esac
    for ((i = 1; i < nc; i++)); do
        code=${codes[i]}
        if [ "${code%%:*}" = 115 ] && (( (0x${code##*:} & 0xffff) == 0x$pext )); then
            held=$((held + 1)) producers+=("${codes[i - 1]%%:*}")
        fi
    done
    read -r s0 s1 <<< "${hsucc[$b]}"
    if (( (0x$pidx & 15) == 1 )); then t=$s1; else t=$s0; fi
    first=${hcodes[$t]#|}; first=${first%%|*}; first=${first// /}
    if [ "$held" = 0 ]; then
        # tilt(int, int) on a call's result: b, a and the receiver stored from local pext on.
        nspill=$((nspill + 1))
        want="3:0:$(printf %x $((0x$pext + 2))) 3:0:$(printf %x $((0x$pext + 1))) 37:0:$pext"
        [ "${codes[*]:nc-4:3}" = "$want" ] && (( 0x$pext >= 8 )) ||
            fail "hold: the guard BB $b stores ${codes[*]:nc-4:3} before its patch, not $want"
        [ "${first%%:*}" = 35 ] || fail "hold: the slow path BB $t of the spilling guard BB $b starts with $first"
        continue
    fi
    nheld=$((nheld + 1))
    [ "$held" = 1 ] && [ "$stores" = 0 ] && (( 0x$pext >= 8 )) ||
        fail "hold: the guard BB $b copies its receiver into local $pext $held times, stores before its patch: $stores"
    (( ${first%%:*} >= 53 && ${first%%:*} <= 59 )) || fail "hold: the patch target BB $t of BB $b starts with $first"
done
[ "$nh" = 4 ] && [ "$nheld" = 3 ] && [ "$nspill" = 1 ] ||
    fail "hold has $nh guards, $nheld with the receiver copied into a local, $nspill storing the arguments, not 4, 3 and 1"
read -ra producers <<< "$(printf '%s\n' "${producers[@]}" | sort -n | tr '\n' ' ')"
[ "${producers[*]}" = "35 40 64" ] || fail "hold copies receivers made by opcodes ${producers[*]}, not 35 40 64"

# One patch record per guard: every guard of these methods is withdrawn in the run, and each
# prints one line when patched (a slow path's dispatched call is not bound directly as well).
for m in chain pick pickLoop pickTry pickCall build produce hold nest; do
    g=$(grep -ac "^Guarded	{vj/DevirtChain}{$m} " "$tmp/history.txt")
    p=$(grep -ac "^Patched	{vj/DevirtChain}{$m}\$" "$tmp/history.txt")
    [ "$g" -gt 0 ] && [ "$g" = "$p" ] || fail "$m: $g guards, $p patched sites"
    grep -aq "^Direct-bound	{vj/DevirtChain}{$m} " "$tmp/history.txt" && fail "$m: a guarded call also bound directly"
done

# The history: the lines of the expectation file, in that order, other lines between them.
[ -s "$tmp/history.txt" ] || fail "no compile history"
miss=$(awk 'FNR == NR { if ($0 !~ /^#/ && $0 != "") want[++n] = $0; next }
            k < n && $0 == want[k + 1] { k++ }
            END { if (k < n) print want[k + 1] }' "$lines" "$tmp/history.txt")
[ -z "$miss" ] || { grep -a 'DevirtChain' "$tmp/history.txt" | head -40; fail "the history lacks, in order: $miss"; }
echo "vj.DevirtChain: output the interpreter's; blend's guards read the receiver from its local; hold's receivers made in the call block are copied once into a local the guard reads; chain's guards merged (${guards[*]}), rare blocks last; build's area inlined behind an interlocking patch; pick's slow path passes no guard, in a loop (listed by its loop), a try region and over a call too; produce's direct call hands its result over in a local; one patch record per guard; the history as expected"
