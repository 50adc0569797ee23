#!/usr/bin/env bash
# jdb listens; the transport attaches to it from the virtual machine's side.
#   vm_attach_jdb.sh WORKDIR JDB host|port EMULATOR AGENT LIB
# "host" attaches with 127.0.0.1:PORT, "port" with the port alone (localhost).
. "$(dirname "$0")/common.sh"
work=$1 jdb=$2 form=$3; shift 3
rm -rf "$work" && mkdir -p "$work"

timeout 60 "$jdb" -connect "com.sun.jdi.SocketListen:localAddress=127.0.0.1,port=0" \
    </dev/null >"$work/jdb.out" 2>&1 &
debugger=$!
port=
for ((i = 0; i < 300; i++)); do
    port=$(sed -n 's/.*Listening at address: [^:]*:\([0-9][0-9]*\).*/\1/p' "$work/jdb.out")
    [ -n "$port" ] && break
    kill -0 $debugger 2>/dev/null || break
    sleep 0.1
done
if [ -z "$port" ]; then
    echo "jdb did not start listening"
    show "$work/jdb.out"
    stop $debugger
    exit 1
fi
address=$port
[ "$form" = host ] && address=127.0.0.1:$port

"$@" vm-attach "$address" >"$work/agent.out" 2>&1
rc=$?
stop $debugger
show "$work/agent.out" "$work/jdb.out"
exit $rc
