#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian 12 machine (run as root).
# Idempotent: a second run only checks and returns quickly.
set -euo pipefail

JRE32_HOME_DEFAULT=/opt/vexa/jre-i386
JRE32_HOME=${VEXA_JRE32:-$JRE32_HOME_DEFAULT}

log() { printf 'setup: %s\n' "$*"; }

need_pkgs=()
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

if ! dpkg --print-foreign-architectures | grep -qx i386; then
    log "adding the i386 architecture"
    dpkg --add-architecture i386
    apt_updated=0
fi

# qemu-user-static: the statically linked emulator, which the build and scripts/jvm32 take when it
# is there (it starts without loading some twenty host libraries: a fifth less processor time per
# short run, and the suite starts thousands); its scripts leave the kernel's binary formats alone
# inside a container and register no i386 format on an x86-64 host.
for p in g++ g++-multilib cmake make binutils qemu-user qemu-user-static zlib1g-dev:i386 zlib1g:i386 \
         openjdk-17-jdk-headless jasmin-sable python3 file ccache; do
    have_pkg "$p" || need_pkgs+=("$p")
done

if [ ${#need_pkgs[@]} -gt 0 ]; then
    log "installing ${need_pkgs[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${need_pkgs[@]}"
fi

# A real 32-bit JVM for peer tests: unpacked, never installed (no maintainer scripts run).
if [ ! -x "$JRE32_HOME/bin/java" ]; then
    log "fetching the i386 Java runtime into $JRE32_HOME"
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    ( cd "$tmp" && chmod 777 . && apt-get download -q openjdk-17-jre-headless:i386 ) || {
        apt-get update -q
        ( cd "$tmp" && apt-get download -q openjdk-17-jre-headless:i386 )
    }
    dpkg -x "$tmp"/openjdk-17-jre-headless_*_i386.deb "$tmp/x"
    src=$(ls -d "$tmp"/x/usr/lib/jvm/java-17-openjdk-i386)
    cfg="$tmp/x/etc/java-17-openjdk/jvm-i386.cfg"
    mkdir -p "$(dirname "$JRE32_HOME")"
    rm -rf "$JRE32_HOME"
    cp -a "$src" "$JRE32_HOME"
    # lib/jvm.cfg is an absolute link into /etc: replace it by the unpacked file.
    rm -f "$JRE32_HOME/lib/jvm.cfg"
    cp "$cfg" "$JRE32_HOME/lib/jvm.cfg"
    # Other absolute links into /etc (security policy, etc.) are resolved from the unpacked copy.
    find "$JRE32_HOME" -type l | while read -r l; do
        t=$(readlink "$l")
        case "$t" in
            /etc/*) if [ -e "$tmp/x$t" ]; then rm -f "$l"; cp -a "$tmp/x$t" "$l"; fi ;;
        esac
    done
fi

if ! qemu-i386 "$JRE32_HOME/bin/java" -version >/dev/null 2>&1; then
    echo "setup: the i386 Java runtime in $JRE32_HOME does not start under qemu-i386" >&2
    exit 1
fi
log "ready"
