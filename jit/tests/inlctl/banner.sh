#!/bin/sh
# The compiler's start-up banner on vmrun with the inlining keywords and limits from the
# environment: the inlining lines carry the virtual machine's mixed-mode threshold, the rare-call
# threshold derived from it, the keyword words and the capped limits; without the TITLE keyword
# the inlining lines are absent.
#   banner.sh "<vm command>" <classpath of the corpus programs>
vm=$1 cp=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; cat "$tmp/err"; exit 1; }

LUMORA_COMPILEOPT=TITLE LUMORA_MI2CONTROL=' TITLE;;INLINE_NORET ;NMI_STATISTICS' \
VARDEN_MIXED_MODE_THRESHOLD=400 LUMORA_MI2RAREINVOKE_THRESHOLD=25 MI2P_NITER=500 MI2P_CSIZE_CODE_TRY=10 \
    $vm -cp "$cp" arrays.Main >/dev/null 2>"$tmp/err" || fail "the program failed"
cat >"$tmp/want" <<'END'

 [miopt=0x00000002,00000001]
 [n-iter=100, mmi-bc=400, gv_copy=16, nonquick=99, rareinvoke=100]
 [mi-depth: mcc=15, iloop=4, oloop=3, try=2, tiny=10]
 [mi-size factor: iloop=10, oloop=10, try=2]
 [mi-tiny: nbyte=32, ncode=4]
 [mi-bsize: length=512, nlocals=32, maxstack=32]
 [mi-mccbsize: length=512, nlocals=64, maxstack=64]
 [mi-csize: ncode-loop=128, nbb-loop=16, ncode=64, nbb=8, ncode-try=10, nbb-try=4]
 [mi-overall: ncode=30000, nbb=4096, maxstack=1024, nlocals=1024]
 [mi-total: ncode=4096, nbb=1024, maxstack=128, nlocals=128]

END
# the inlining lines sit between the option list and the build line
sed -n '/^	TITLE$/,/^built /p' "$tmp/err" | sed '1d;$d' >"$tmp/got"
cmp -s "$tmp/want" "$tmp/got" || { diff "$tmp/want" "$tmp/got"; fail "inlining lines differ"; }

# the default threshold of the machine (1000) and seven eighths of it
LUMORA_COMPILEOPT=TITLE LUMORA_MI2CONTROL=TITLE $vm -cp "$cp" arrays.Main >/dev/null 2>"$tmp/err" ||
    fail "the program failed"
grep -qx ' \[n-iter=2, mmi-bc=1000, gv_copy=16, nonquick=99, rareinvoke=875\]' "$tmp/err" ||
    fail "default thresholds"

LUMORA_COMPILEOPT=TITLE $vm -cp "$cp" arrays.Main >/dev/null 2>"$tmp/err" || fail "the program failed"
grep -q '^Lumora Just-in-Time Compiler' "$tmp/err" || fail "no banner"
! grep -q 'miopt=' "$tmp/err" || fail "inlining lines without the TITLE keyword"
echo "banner: inlining lines as set"
