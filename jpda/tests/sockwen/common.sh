# Shared pieces of the Sockwen peer tests.
set -u

# wait_for_file FILE SECONDS PID: waits until FILE exists; fails if PID ends first.
wait_for_file() {
    local file=$1 limit=$2 pid=$3 i
    for ((i = 0; i < limit * 10; i++)); do
        [ -s "$file" ] && return 0
        kill -0 "$pid" 2>/dev/null || { echo "process $pid ended before $file appeared"; return 1; }
        sleep 0.1
    done
    echo "timed out waiting for $file"
    return 1
}

# stop PID: ends a peer we started, if it still runs.
stop() {
    kill "$1" 2>/dev/null
    wait "$1" 2>/dev/null
    return 0
}

show() {
    local f
    for f in "$@"; do
        echo "---- $(basename "$f")"
        cat "$f" 2>/dev/null
    done
}
