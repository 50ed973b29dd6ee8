# What the scripts share; each sources it: . "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# The project's version, written once in project(VERSION) in CMakeLists.txt.
project_version() {
    sed -n 's/^project(Lunafer VERSION \([0-9.]*\).*/\1/p' "$(dirname "${BASH_SOURCE[0]}")/../CMakeLists.txt"
}

is_root() {
    [ "$(id -u)" -eq 0 ]
}

# Runs a command as root: as it is for root, else through sudo.
as_root() {
    if is_root; then
        "$@"
    else
        sudo "$@"
    fi
}
