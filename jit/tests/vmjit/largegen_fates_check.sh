#!/usr/bin/env bash
# largegen_check.sh against a large method whose fate is not the one stated for it: one that
# compiles today, given up (a stand-in for VMRUN runs VMRUN and rewrites big's compile line in the
# history as a give-up), one stated to give up that compiles, and one with no fate stated; each
# must fail the case, and the case as it stands must pass:
#   largegen_fates_check.sh "[EMULATOR] VMRUN" HOST_JAVA JAVAC
set -u
vm=$1 java=$2 javac=$3
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/largefates.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
bad=0

cat >"$tmp/vm" <<'EOF'
#!/usr/bin/env bash
$LARGEGEN_FATES_VM "$@"
rc=$?
[ -z "${LUMORA_COMPILING:-}" ] ||
    sed -i 's/^0x[0-9a-f]*  \t\({vj\/Large}{big}\)$/Gave up\t\1 a stand-in'"'"'s reason\n0x00000000 F\t\1/' "$LUMORA_COMPILING"
exit $rc
EOF
chmod +x "$tmp/vm"
export LARGEGEN_FATES_VM=$vm
printf 'straight 400 dflt0: gave up: machine code of * bytes, more than a block of code memory holds (*)\n' >"$tmp/gives-up"
printf '# none\n' >"$tmp/none"

# (the program and its reference run made once)
LARGEGEN_KEEP=$tmp/kept "$here/largegen_check.sh" - "$java" "$javac" "" straight:400 >"$tmp/log" 2>&1 ||
    { cat "$tmp/log"; echo "FAIL: the program was not made"; exit 1; }

# case <name> <vm> <fates> <line wanted, or empty for a pass>
case_of() {
    local name=$1 v=$2 f=$3 want=$4 status
    LARGEGEN_KEPT=$tmp/kept LARGEGEN_FATES=$f "$here/largegen_check.sh" "$v" "$java" "$javac" dflt0 straight:400 >"$tmp/log" 2>&1
    status=$?
    if { [ -z "$want" ] && [ $status = 0 ]; } || { [ -n "$want" ] && [ $status != 0 ] && grep -qxF "$want" "$tmp/log"; }; then
        echo "$name: ${want:-passed}"
    else
        sed 's/^/    | /' "$tmp/log" | tail -20
        echo "FAIL: $name: largegen_check.sh ended with status $status${want:+ without printing: $want}"
        bad=1
    fi
}

stated=$here/largegen/fates.txt
case_of "compiled as stated" "$vm" "$stated" ""
case_of "given up where compiled is stated" "$tmp/vm" "$stated" \
    "FAIL: straight 400 dflt0: gave up: a stand-in's reason, not the fate stated: compiled"
case_of "compiled where a give-up is stated" "$vm" "$tmp/gives-up" \
    "FAIL: straight 400 dflt0: compiled, not the fate stated: gave up: machine code of * bytes, more than a block of code memory holds (*)"
case_of "no fate stated" "$vm" "$tmp/none" "FAIL: straight 400 dflt0: no fate stated in $tmp/none"
[ $bad = 0 ] || exit 1
echo "a large method's fate other than the one stated fails its case"
