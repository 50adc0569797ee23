#!/usr/bin/env bash
# host_data.sh JVM32 CLASSPATH LIBDIR LIBRARY: the natives without a fixture report this
# machine's logged-on user, its name and the user's groups, with the logon domain and its
# controller from the requester's configuration file.
set -u
jvm=$1 cp=$2 libdir=$3 lib=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
unset NEMRIK32_FIXTURE
export ORX_LIBPATH=$libdir
printf 'domain HOMEDOM\ncontroller HOMEDC\n' > "$tmp/nemrik32.conf"
export NEMRIK32_CONFIG=$tmp/nemrik32.conf

me=$(id -un)
host=$(hostname)
# What the requester should answer for a user: groups (sorted) and privilege.
groups_of() { id -Gn "$1" | tr ' ' '\n' | sort | tr '\n' ' '; }
priv_of() {
    local p=USER g
    case "$1" in nobody|guest) p=GUEST ;; esac
    [ "$(id -u "$1")" = 0 ] && p=ADMIN
    for g in $(id -Gn "$1"); do
        case "$g" in root|sudo|adm|wheel|admin) p=ADMIN ;; esac
    done
    echo $p
}
# Also a user of this machine in several groups, when there is one.
other=
for u in $(getent passwd | cut -d: -f1); do
    if [ ${#u} -le 20 ] && [ "$(id -Gn "$u" | wc -w)" -gt 1 ]; then other=$u; break; fi
done

fail=0
check() {   # check OUTPUT FIELD EXPECTED
    local got
    got=$(printf '%s\n' "$1" | sed -n "s/^$2=//p")
    if [ "$got" != "$3" ]; then
        echo "FAIL: $2 is '$got', expected '$3'"
        fail=1
    fi
}
check_groups() {   # check_groups OUTPUT USER: reversed by the natives; compared as sets
    local got groups_sorted
    groups_sorted=$(groups_of "$2")
    got=$(printf '%s\n' "$1" | sed -n 's/^groups=\[\(.*\)\]$/\1/p' | sed 's/, /\n/g' | sort | tr '\n' ' ')
    if [ "$got" != "$groups_sorted" ]; then
        echo "FAIL: groups are '$got', expected '$groups_sorted'"
        fail=1
    fi
}

run() {   # run USER CALL...
    local user=$1 out rc
    shift
    out=$("$jvm" -Xint -Xcheck:jni -Djava.library.path="$libdir" -cp "$cp" \
          LanLogonTest "$lib" "$@" 2>&1)
    rc=$?
    echo "$out"
    [ $rc -eq 0 ] || { echo "FAIL: exit status $rc"; fail=1; }
    printf '%s\n' "$out" | grep -qx returned || { echo "FAIL: the call did not return"; fail=1; }
    check "$out" username "$user"
    check "$out" wkstation "$host"
    check "$out" domain HOMEDOM
    check "$out" server '\\HOMEDC'
    check "$out" priv "$(priv_of "$user")"
    check_groups "$out" "$user"
}
run "$me" info
run "$me" named "$me"
if [ -n "$other" ]; then
    run "$other" named "$other"
fi

# Without a configuration file there is no logon domain.
export NEMRIK32_CONFIG=$tmp/absent.conf
out=$("$jvm" -Xint -Djava.library.path="$libdir" -cp "$cp" LanLogonTest "$lib" info 2>&1)
echo "$out"
printf '%s\n' "$out" | grep -qx 'threw com.varden.security.auth.LANServerException: Lan32WkstaGetInfo: cannot determine logon domain.' \
    || { echo "FAIL: no logon domain not reported"; fail=1; }
check "$out" username "$me"
check "$out" domain ""
exit $fail
