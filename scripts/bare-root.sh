# A bare Debian 12 root made with debootstrap, for the checks that start from nothing
# (scripts/check-install, scripts/check-fresh). Sourced: . "$(dirname "${BASH_SOURCE[0]}")/bare-root.sh"

# The first archive and security URIs that apt is set up with (deb822 or one-line sources).
apt_uri() {
    { cat /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null || true; } |
        sed -n -e 's/^URIs:[[:space:]]*//p' -e 's/^deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?\([^[:space:]]\+\).*/\2/p' |
        tr ' ' '\n' | { grep -E "$1" || true; } | head -n 1
}

# Sets mirror and security: the Debian mirror this machine's apt uses (or LUNAFER_MIRROR and
# LUNAFER_SECURITY_MIRROR); exits saying so when there is none. $1 names the calling script.
choose_mirrors() {
    mirror=${LUNAFER_MIRROR:-$(apt_uri '/debian/?$')}
    security=${LUNAFER_SECURITY_MIRROR:-$(apt_uri 'security')}
    if [ -z "$mirror" ] || [ -z "$security" ]; then
        echo "$1: no Debian mirror in apt's sources; set LUNAFER_MIRROR and LUNAFER_SECURITY_MIRROR" >&2
        exit 2
    fi
}

# Makes a minimal (minbase) bookworm root in the folder $1 from $mirror, with apt's sources set
# to $mirror and $security as on an installed machine.
make_bare_root() {
    local root=$1
    debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1 || {
        tail -20 "$root.debootstrap.log"
        rm -f "$root.debootstrap.log"
        return 1
    }
    rm -f "$root.debootstrap.log"
    cat >"$root/etc/apt/sources.list" <<SOURCES
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security bookworm-security main
SOURCES
}
