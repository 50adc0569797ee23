#!/usr/bin/env bash
# The transport listens on the virtual machine's side; jdb attaches to it.
#   vm_listen_jdb.sh WORKDIR JDB EMULATOR AGENT LIB
. "$(dirname "$0")/common.sh"
work=$1 jdb=$2; shift 2
rm -rf "$work" && mkdir -p "$work"

"$@" vm-listen "$work/port" >"$work/agent.out" 2>&1 &
agent=$!
wait_for_file "$work/port" 60 $agent || { show "$work/agent.out"; exit 1; }
port=$(cat "$work/port")

timeout 60 "$jdb" -connect "com.sun.jdi.SocketAttach:hostname=127.0.0.1,port=$port" \
    </dev/null >"$work/jdb.out" 2>&1 &
debugger=$!
wait $agent
rc=$?
stop $debugger
show "$work/agent.out" "$work/jdb.out"
exit $rc
