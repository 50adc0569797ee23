#!/bin/sh
# deferred_start.sh <emulator> <vmrun> <classes>: with no compile option, compile history or
# compiler property given, the compiler library is loaded only when a method's call count runs
# out or a second thread starts, wherever that happens (static initialisers among them). Each
# program's output is compared with the host JVM's; the emulator's system-call log tells when the
# library was opened.
emu=$1 vm=$2 cp=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
unset LUMORA_COMPILEOPT LUMORA_DEBUGOPT LUMORA_COMPILING LUMORA_INT_3 VARDEN_TRANSFER_THRESHOLD

# check <tag> <threshold> <class>: runs the class on the host JVM and on vmrun with the log
check() {
    java -cp "$cp" "$3" > "$tmp/$1.want" 2>&1 || fail "$3 fails on the host JVM"
    VARDEN_MIXED_MODE_THRESHOLD=$2 "$emu" -strace -D "$tmp/$1.log" "$vm" -cp "$cp" "$3" > "$tmp/$1.out" 2>&1 ||
        fail "$3 (threshold $2) fails on vmrun: $(cat "$tmp/$1.out")"
    cmp -s "$tmp/$1.want" "$tmp/$1.out" || { diff "$tmp/$1.want" "$tmp/$1.out"; fail "$3 (threshold $2) prints otherwise"; }
}
# events <tag>: the events of the log in order, a run of the same event once: out (writes to
# standard output), load (the compiler library opened), thread (a thread made)
events() {
    awk '/ write\(1,/ { print "out" } /openat\(.*libLumora(_g)?\.so"/ { print "load" } / clone\(/ { print "thread" }' \
        "$tmp/$1.log" | uniq | tr '\n' ' '
}

# A count that never runs out: the library is never opened.
check quiet 60000 LateHot
e=$(events quiet)
case "$e" in *load*) fail "the compiler was loaded though nothing was compiled: $e" ;; esac

# The count of f runs out in the loop between the two lines.
check hot 2000 LateHot
e=$(events hot)
case "$e" in *"out load out "*) ;; *) fail "LateHot: not loaded between its two lines: $e" ;; esac

# No count runs out, but a second thread starts: the library comes first.
check thread 60000 LateThread
e=$(events thread)
case "$e" in *"out load thread "*) ;; *) fail "LateThread: not loaded before its thread: $e" ;; esac

# check_args <tag> <threshold> <class> <argument>: check with an argument for the program
check_args() {
    java -cp "$cp" "$3" "$4" > "$tmp/$1.want" 2>&1 || fail "$3 $4 fails on the host JVM"
    VARDEN_MIXED_MODE_THRESHOLD=$2 timeout 120 "$emu" -strace -D "$tmp/$1.log" "$vm" -cp "$cp" "$3" "$4" \
        > "$tmp/$1.out" 2>&1 || fail "$3 $4 (threshold $2) fails or hangs on vmrun: $(cat "$tmp/$1.out")"
    cmp -s "$tmp/$1.want" "$tmp/$1.out" || { diff "$tmp/$1.want" "$tmp/$1.out"; fail "$3 $4 (threshold $2) prints otherwise"; }
}

# The start falls inside static initialisers (a count run out in one, in one reached from another,
# in a synchronized static method, after which the initialiser fails; a thread started by one),
# and the initialiser goes on to read its class's statics.
for c in clinit nested sync error thread; do
    check_args "init-$c" 2000 InitHot $c
    e=$(events "init-$c")
    case "$c:$e" in
    thread:*"out load thread out "*) ;;
    thread:*) fail "InitHot thread: not loaded before the initialiser's thread: $e" ;;
    *:*"out load out "*) ;;
    *) fail "InitHot $c: not loaded inside the initialiser: $e" ;;
    esac
done

echo "deferred start: not loaded, loaded at the first count run out, loaded before the second thread," \
     "loaded inside static initialisers"
