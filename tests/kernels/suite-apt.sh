# shellcheck shell=bash
# apt-get for a Debian suite with state of its own, sourced by
# tests/kernels/fetch and tests/kernels/tools: the suite from this
# machine's own Debian mirror, with lists, cache, package state and
# preferences in a scratch folder, for the architectures asked for alone.
# No dpkg --add-architecture, nothing of the machine's apt state changes,
# and any user can run it. Each Release file is checked against this
# machine's Debian keyring, as apt checks its own.

# This machine's Debian mirror, from its own sources; nothing when it has
# none. The security archive is left out: it holds a newer kernel for some
# architectures only.
debian_mirror() {
    # shellcheck disable=SC2016  # apt's own fields
    apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Origin: Debian' |
        awk '$2 !~ /-security$/ { print $1; exit }'
}

# suite_apt OPTIONS DIR MIRROR SUITE ARCH...: the array named OPTIONS made
# apt-get's options for SUITE and its -updates (unstable, sid, has none)
# from MIRROR, with its state in DIR, for the architectures given, the
# first the main one.
suite_apt() {
    local -n options=$1
    local dir=$2 mirror=$3 suite=$4 suites
    shift 4
    suites="$suite $suite-updates"
    [ "$suite" != sid ] || suites=$suite
    mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial" "$dir/sources.list.d" \
        "$dir/preferences.d"
    touch "$dir/status"
    printf 'Types: deb\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: %s\n' "$mirror" \
        "$suites" /usr/share/keyrings/debian-archive-keyring.gpg >"$dir/sources.list.d/debian.sources"
    # shellcheck disable=SC2034  # the caller's array, by name
    options=(-o "Dir::State=$dir" -o "Dir::State::Lists=$dir/lists" -o "Dir::State::status=$dir/status"
             -o "Dir::Cache=$dir/cache" -o "Dir::Etc::SourceList=/dev/null"
             -o "Dir::Etc::SourceParts=$dir/sources.list.d" -o "Dir::Etc::Preferences=$dir/preferences"
             -o "Dir::Etc::PreferencesParts=$dir/preferences.d" -o "APT::Architecture=$1"
             "${@/#/-oAPT::Architectures::=}" -o Debug::NoLocking=1
             -o "APT::Sandbox::User=$(id -un)")
}
