#!/bin/sh
# Runs a command and writes its exit status after everything it wrote, on a line of its own
# behind an empty line ("exit status N"), for the tests judged by their output: their pass
# pattern wants that line last (see vexa_add_output_test in VexaGTest.cmake).
#   run_status.sh COMMAND [ARGS...]
"$@"
status=$?
printf '\nexit status %d\n' "$status"
exit "$status"
