#!/bin/sh
# The processor-neutral tree (jit/vexa) includes no header of the IA-32 tree (jit/pfm), and
# holds no header of the same name:
#   neutral_includes_check.sh JIT_SOURCE_DIR
jit=$1
bad=0
for h in $(find "$jit/pfm" -name '*.h' -exec basename {} \; | sort -u); do
    if find "$jit/vexa" -name "$h" | grep -q .; then
        echo "header of both trees: $h"
        bad=1
    fi
    hits=$(grep -rn --include='*.cpp' --include='*.h' "#include \"$h\"" "$jit/vexa" |
        grep -v "^$jit/vexa/xjit/jit_driver.cpp:")
    if [ -n "$hits" ]; then
        echo "$hits"
        bad=1
    fi
done
[ "$bad" -eq 0 ] && echo "the neutral tree includes no IA-32 header"
exit "$bad"
