#!/usr/bin/env bash
# mask_check.sh CASES PNGDIR CLASSES LIBDIR JVM32 JAVA: the filler's masks of CASES,
# made through its natives on the i386 JVM, against the host JDK's antialiased fills; the
# pairs are left as PNG images in PNGDIR.
set -u
cases=$1 pngdir=$2 classes=$3 libdir=$4 jvm32=$5 java=$6
out=$(mktemp)
trap 'rm -f "$out"' EXIT
if ! "$jvm32" -Xcheck:jni -Xint -Djava.library.path="$libdir" -cp "$classes" MaskCheck dump "$cases" "$out"; then
    echo "the mask dump failed"
    exit 1
fi
"$java" -Djava.awt.headless=true -cp "$classes" MaskCheck compare "$cases" "$out" "$pngdir"
