#!/usr/bin/env bash
# Runs the release test as a maintainer would, from a shell that holds keys
# and an agent of their own, each a decoy it must leave alone:
#   a home of theirs, in which the test must write nothing;
#   GNUPGHOME, a key ring holding a key of the release key's own name,
#     "kov archive <kov@example.org>" (with which RELEASING.md's command
#     would refuse to make one, or beside which it would make its own);
#   SSH_AUTH_SOCK and SSH_AGENT_PID, a running ssh-agent holding their ssh
#     key, which must never be asked for anything: not for its keys, not to
#     sign;
#   KOV_SIGNING_KEY, KOV_MINISIGN_KEY and KOV_OPENPGP_KEY, their release
#     keys, which the releases made without a key must not take;
#   MINISIGN_CONFIG_DIR, their minisign folder.
# Then: the test passed, the home and the key ring in it are byte for byte
# what they were (every file's and folder's type, mode, size, time and
# bytes; nothing added), and the agent answered nothing after the key was
# added and holds it still. The agent, and any gpg-agent of the key ring,
# end with this script.
# usage: tests/release/decoys.sh COMMAND [ARG...]   (tests/release/run)
set -euo pipefail
decoys=$(mktemp -d)
agent=
trap '[ -z "$agent" ] || kill "$agent" 2>/dev/null || true
    gpgconf --homedir "$decoys/home/keys/gnupg" --kill all 2>/dev/null || true
    rm -rf "$decoys"' EXIT

fail() {
    echo "release: $*" >&2
    exit 1
}

home=$decoys/home ring=$decoys/home/keys/gnupg
mkdir -m 0700 "$home" "$home/keys" "$ring" "$home/.ssh"
gpg --homedir "$ring" --batch --quiet --passphrase '' \
    --quick-generate-key 'kov archive <kov@example.org>' ed25519 sign never 2>/dev/null
gpg --homedir "$ring" --batch --export-secret-keys >"$home/keys/kov-archive.key"
gpgconf --homedir "$ring" --kill all
ssh-keygen -q -t ed25519 -N '' -C maintainer@example.org -f "$home/.ssh/kov-release"
mkdir "$home/.minisign"
minisign -G -W -p "$home/.minisign/kov-release.pub" -s "$home/.minisign/kov-release.key" >/dev/null

# The agent in debug mode, in the foreground: its log shows every request.
ssh-agent -d -a "$decoys/agent.sock" >"$decoys/agent.log" 2>&1 &
agent=$!
for _ in $(seq 100); do [ -S "$decoys/agent.sock" ] && break; sleep 0.1; done
SSH_AUTH_SOCK=$decoys/agent.sock ssh-add -q "$home/.ssh/kov-release"
held=$(SSH_AUTH_SOCK=$decoys/agent.sock ssh-add -l)
logged=$(wc -l <"$decoys/agent.log")

# Every entry of the home: type, mode, size, time, path; then every file's
# checksum.
snapshot() {
    (cd "$home" && find . -printf '%y %m %s %T@ %p\n' | sort -k5 &&
        find . -type f -exec sha256sum {} + | sort -k2)
}
snapshot >"$decoys/before"

status=0
HOME=$home GNUPGHOME=$ring SSH_AUTH_SOCK=$decoys/agent.sock SSH_AGENT_PID=$agent \
    KOV_SIGNING_KEY=$home/.ssh/kov-release KOV_MINISIGN_KEY=$home/.minisign/kov-release.key \
    KOV_OPENPGP_KEY=$home/keys/kov-archive.key MINISIGN_CONFIG_DIR=$home/.minisign \
    KOV_DECOYS=$decoys "$@" || status=$?

echo "a maintainer's own keys and agent, decoys in the environment of the release test:"
# (a gpg-agent that the test may have started for the key ring ends first:
# its sockets would be new files)
gpgconf --homedir "$ring" --kill all 2>/dev/null || true
changed=()
snapshot >"$decoys/after"
diff "$decoys/before" "$decoys/after" >"$decoys/home.diff" || changed+=("their home or the key ring in it changed")
requests=$(tail -n +"$((logged + 1))" "$decoys/agent.log" | grep -o 'process_[a-z_]*' | sort -u | xargs || true)
[ -z "$requests" ] || changed+=("their agent was asked ($requests)")
[ "$(SSH_AUTH_SOCK=$decoys/agent.sock ssh-add -l)" = "$held" ] || changed+=("their agent holds other keys")
if [ ${#changed[@]} -gt 0 ]; then
    cat "$decoys/home.diff"
    fail "the release test (status $status) touched a maintainer's own: $(printf '%s; ' "${changed[@]}" | sed 's/; $//')"
fi
[ $status -eq 0 ] || fail "the release test fails (status $status) under a maintainer's own keys and agent"
echo "GNUPGHOME holding \"kov archive <kov@example.org>\", the home, the agent and the release keys named:" \
    "untouched, byte for byte; the agent asked nothing"
