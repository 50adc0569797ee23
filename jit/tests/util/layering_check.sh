#!/bin/sh
# Runs the compile command given as arguments and passes when it fails because the IA-32 code
# generator's header is not on the include path.
out=$("$@" 2>&1) && { echo "compiled: the IA-32 header was found on the neutral include path"; exit 1; }
echo "$out"
echo "$out" | grep -q 'gen_driver.h: No such file'
