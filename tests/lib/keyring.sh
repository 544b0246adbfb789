# shellcheck shell=bash
# A scratch OpenPGP home of the name given, in $tmp, holding the key in the
# file given: made on first use, its folder printed. Sourced by the release
# test's repository checks (repos.sh, pacman.sh).
gpg_of() {
    local home=$tmp/gnupg-$1
    if [ ! -d "$home" ]; then
        mkdir -m 700 "$home"
        gpg --homedir "$home" --batch --quiet --import "$2" 2>/dev/null
    fi
    echo "$home"
}
