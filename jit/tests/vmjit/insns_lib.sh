# Sourced by the checks of this folder that count the guest instructions of runs (after
# dump_lib.sh, whose $tmp and fail they use): the emulator's counting plugin (bench/icount.c)
# is built for the host into $tmp, and the runs go through the dynamically linked emulator,
# which loads plugins (the static one does not), also where IA-32 programs run directly.
#   . "$(dirname "$0")/insns_lib.sh"
icount_emulator=$(command -v qemu-i386 || true)
[ -n "$icount_emulator" ] || fail "no qemu-i386 to count instructions with"
cc -shared -fPIC -O2 -o "$tmp/icount.so" "$(dirname "${BASH_SOURCE[0]}")/../../../bench/icount.c" ||
    fail "the counting plugin does not build"

# counted_run OUT program args...: runs the IA-32 program with its standard output into OUT
# (standard error into OUT.err) and prints the guest instructions it ran.
counted_run() {
    local out=$1
    shift
    rm -f "$out.insns"
    timeout -k 5 300 "$icount_emulator" -plugin "$tmp/icount.so,out=$out.insns" "$@" >"$out" 2>"$out.err" </dev/null ||
        { head -5 "$out.err"; fail "run failed: $*"; }
    awk '/^insns / { print $2 }' "$out.insns"
}

# per_trip BASE MORE TRIPS: the instructions per trip of the MORE run against the BASE run,
# whose difference is TRIPS trips, with one decimal.
per_trip() {
    awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { printf "%.1f", (b - a) / t }'
}

# at_most VALUE LIMIT: true when VALUE <= LIMIT (decimals).
at_most() {
    awk -v v="$1" -v l="$2" 'BEGIN { exit !(v <= l) }'
}
