#!/usr/bin/env bash
# The transport plays the debugger: it listens, a real JVM's debug agent attaches to it,
# answers VirtualMachine.Version and ends with the exit code sent in VirtualMachine.Exit.
#   debugger_jvm.sh WORKDIR CLASSES JAVA... -- EMULATOR AGENT LIB
. "$(dirname "$0")/common.sh"
work=$1 classes=$2; shift 2
java=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do java+=("$1"); shift; done
shift
rm -rf "$work" && mkdir -p "$work"
code=57

vmname=$("${java[@]}" -XshowSettings:properties -version 2>&1 | sed -n 's/^ *java\.vm\.name = //p')
if [ -z "$vmname" ]; then
    echo "cannot learn the JVM's name"
    exit 1
fi

"$@" debugger-listen "$work/port" "$vmname" $code >"$work/agent.out" 2>&1 &
agent=$!
wait_for_file "$work/port" 60 $agent || { show "$work/agent.out"; exit 1; }
port=$(cat "$work/port")

timeout 120 "${java[@]}" "-agentlib:jdwp=transport=dt_socket,server=n,suspend=y,address=127.0.0.1:$port" \
    -cp "$classes" SockwenIdle >"$work/java.out" 2>&1
jrc=$?
wait $agent
arc=$?
show "$work/agent.out" "$work/java.out"
echo "harness: $arc, JVM exit code: $jrc (expected $code)"
[ $arc -eq 0 ] && [ $jrc -eq $code ]
