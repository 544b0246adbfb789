#!/usr/bin/env bash
# The release's images run by real container runtimes, as the README tells a
# user to load and use them: podman for every platform (the foreign ones
# through qemu-user-static, registered in a binfmt_misc of this namespace's
# own), the README's HEALTHCHECK image through podman healthcheck, the FROM
# scratch examples of the README and kov.1, and Debian's docker for the
# platforms this kernel runs itself. Against dnsmasq on loopback.
# Run by tests/release/run, as root of a user, network and mount namespace of
# its own (podman) or of a network and mount namespace (docker), through
# tests/lib/netns, which brings lo up:
# usage: tests/release/containers.sh podman|docker RELEASE TMP ROW...
# ROW: "name platform arch emulator uname" as tests/release/run makes them.
set -euo pipefail
runtime=$1 out=$2 tmp=$3
shift 3
rows=("$@")
readme=$PWD/README.md manual=$PWD/kov.1 top=$PWD dnsmasq_conf=$PWD/tests/e2e/dnsmasq.conf
# dnsmasq lives in /usr/sbin, which a user's PATH may leave out
export PATH=$PATH:/usr/sbin:/sbin

failures=0
fail() {
    echo "$runtime: $*" >&2
    failures=$((failures + 1))
}

# The README's sections and commands, as it gives them.
. tests/lib/readme.sh

# Every container's processes are bounded, as every run of kov under test
# is (tests/lib/bound): docker's by its --pids-limit, in the cgroup that
# dockerd makes for each. podman's, as root of a user namespace, whose
# limits it ignores on cgroup v1, by the cgroup of the bound that
# tests/release/run puts this script in, below which --cgroup-parent puts
# each container; a user's, by that bound's RLIMIT_NPROC, which its
# containers inherit. A container that is not left running (-d) ends
# after 60 s, as the stages' other runs of kov do.
bound_cgroup=$(sed -n 's|^[0-9]*:pids:\(.*/kov-bound-[^/]*\)$|\1|p' /proc/self/cgroup)
podman() {
    if [ "$1" = run ]; then
        shift
        [ "$1" = -d ] || set -- --timeout 60 "$@"
        [ -z "$bound_cgroup" ] || set -- --cgroup-parent "$bound_cgroup" "$@"
        set -- run "$@"
    fi
    command podman "$@"
}
docker() {
    if [ "$1" = run ] && [ "$2" = -d ]; then
        command docker run --pids-limit 16 "${@:2}"
    elif [ "$1" = run ]; then
        # (killed, the client leaves the container to the end of dockerd)
        timeout -k 5 60 docker run --pids-limit 16 "${@:2}"
    else
        command docker "$@"
    fi
}

# dnsmasq standing in for the user's DNS server: one.kov.test on 127.0.0.2,
# and the name and server of the README's health check.
health=$(section 'kov in an image of your own' | grep -o 'HEALTHCHECK .*CMD \[.*\]' | head -n 1)
health_name=$(sed 's/.*"\/usr\/local\/bin\/kov", "\([^"]*\)".*/\1/' <<<"$health")
health_server=$(sed 's/.*"@\([0-9.]*\)".*/\1/' <<<"$health")
[ -n "$health" ] && [ "$health_name" != "$health" ] && [ "$health_server" != "$health" ] ||
    { echo "$runtime: no HEALTHCHECK with a name and @server in the README's \"kov in an image of your own\"" >&2; exit 1; }
dnsmasq_pid=
start_dnsmasq() {
    dnsmasq --conf-file="$dnsmasq_conf" --listen-address=127.0.0.2 --listen-address="$health_server" \
        --host-record="$health_name",192.0.2.9 2>/dev/null &
    dnsmasq_pid=$!
    local tries=0
    until [ "$(dig_free one.kov.test)" = 192.0.2.1 ]; do
        [ $((tries += 1)) -lt 100 ] || { echo "$runtime: dnsmasq does not answer" >&2; exit 1; }
        sleep 0.05
    done
}
stop_dnsmasq() {
    kill "$dnsmasq_pid"
    wait "$dnsmasq_pid" || true
}
# A lookup by the release's binary that runs here without an emulator, to
# know that dnsmasq is up.
native=
for row in "${rows[@]}"; do
    read -r name _platform _arch emulator _machine _order <<<"$row"
    [ "$emulator" != - ] || native=$name
done
[ -n "$native" ] || { echo "$runtime: the platform of this machine is not in the release" >&2; exit 1; }
dig_free() {
    "$top/tests/lib/bound" "$out/kov-3.0-linux-$native" "$1" @127.0.0.2 2>/dev/null || true
}
trap 'if [ -n "$dnsmasq_pid" ]; then kill "$dnsmasq_pid" 2>/dev/null || true; fi' EXIT
start_dnsmasq

# The version text of the processor named.
version_of() {
    "$top/tests/lib/version-text" "$1"
}

# One image, run by the command given (the runtime's run and the image's
# name): a lookup, a miss, the usage text and the version text, each with
# its output and status.
check_runs() {
    local what=$1 machine=$2
    shift 2
    local args want_out want_err want_status got_out got_err got_status before=$failures
    while IFS='|' read -r args want_status want_out want_err; do
        want_out=${want_out//VERSION/$(version_of "$machine")}
        got_status=0
        "$@" $args >"$tmp/out" 2>"$tmp/err" || got_status=$?
        got_out=$(cat "$tmp/out")
        # the runtime's own warnings (an image of another platform than the
        # host's) are not kov's
        got_err=$(grep -v 'WARNING: image platform' "$tmp/err" || true)
        if [ "$got_status" != "$want_status" ] || [ "$got_out" != "$want_out" ] ||
            [ "$got_err" != "$want_err" ]; then
            fail "$what '$args': status $got_status, output '$got_out', errors '$got_err';" \
                "not $want_status, '$want_out', '$want_err'"
        fi
    done <<'EOF'
one.kov.test @127.0.0.2|0|192.0.2.1|
nope.kov.test @127.0.0.2|1||
|2||usage: kov [+short] [A] name [@ns]
-v|0|VERSION|
EOF
    [ $failures -ne "$before" ] || echo "$what: a lookup, a miss, the usage text and -v"
}

# A bare static program that waits for ever: the "app" of the README's
# image, which needs no libc there.
mkdir -p "$tmp/app"
printf '#include <unistd.h>\nint main() { for (;;) pause(); }\n' >"$tmp/app/app.cpp"
g++ -static -Os -s -o "$tmp/app/app" "$tmp/app/app.cpp"
rm "$tmp/app/app.cpp"
# The README's Dockerfile for it, as given.
section 'kov in an image of your own' | awk '/^    FROM / { block = "" } /^    / { block = block substr($0, 5) "\n" }
    /^$/ && block ~ /COPY --from=kov:3.0/ { printf "%s", block; exit }' >"$tmp/app/Dockerfile"
grep -q '^HEALTHCHECK' "$tmp/app/Dockerfile" || { echo "$runtime: no HEALTHCHECK image in the README" >&2; exit 1; }

# The FROM scratch example of the README's and kov.1's "Exit status", for
# which the binaries are put beside it as the README says (kov-<platform>).
scratch_example() {
    if [ "$1" = README ]; then
        section 'Exit status' | awk '/^    FROM scratch/ { on = 1 } on && /^$/ { exit }
            on { print substr($0, 5) }'
    else
        sed -n '/^FROM scratch/,/^\.EE/p' "$manual" | sed '/^\.EE/d; s/\\-/-/g'
    fi
}

# The names that the README's way of loading the image leaves: only
# localhost/kov:3.0, as the README says of both ways.
names_are() {
    local names
    names=$(podman images --filter dangling=false --format '{{.Repository}}:{{.Tag}}')
    [ "$names" = localhost/kov:3.0 ] || fail "$1 leaves the names $(echo $names), not localhost/kov:3.0"
    echo "$1: the image's one name, localhost/kov:3.0"
}

podman_setup() {
    local T=$tmp/podman
    mkdir -p "$T/xdg"
    # podman's locks are shared memory, /dev/shm/libpod_rootless_lock_<uid>:
    # a /dev/shm of this namespace's own keeps them from every other run's
    mount -t tmpfs tmpfs /dev/shm
    # and root's cache of short names (kov:3.0), which podman as root of this
    # namespace would write, or not be let read as a user
    mount -t tmpfs tmpfs /var/cache
    export XDG_RUNTIME_DIR=$T/xdg CONTAINERS_CONF=$T/containers.conf \
        CONTAINERS_STORAGE_CONF=$T/storage.conf CONTAINERS_REGISTRIES_CONF=$T/registries.conf
    # podman as root of this user namespace, as after its own setup for a
    # user: then it needs no /etc/subuid range (every file is root's)
    export _CONTAINERS_USERNS_CONFIGURED=done _CONTAINERS_ROOTLESS_UID=0 _CONTAINERS_ROOTLESS_GID=0
    cat >"$T/storage.conf" <<EOF
[storage]
driver = "vfs"
graphroot = "$T/storage"
runroot = "$T/run"
EOF
    # runc, as crun does not run on hybrid cgroups; ulimits that a user
    # namespace may set; the same settings for the clean-up that conmon runs
    cat >"$T/containers.conf" <<EOF
[containers]
default_ulimits = ["nofile=1024:1024", "nproc=1024:1024"]
[engine]
runtime = "runc"
cgroup_manager = "cgroupfs"
events_logger = "file"
events_logfile_path = "$T/events.log"
tmp_dir = "$T/tmp"
volume_path = "$T/volumes"
conmon_env_vars = ["PATH=/usr/bin:/bin:/usr/sbin:/sbin", "XDG_RUNTIME_DIR=$T/xdg",
    "CONTAINERS_CONF=$T/containers.conf", "CONTAINERS_STORAGE_CONF=$T/storage.conf",
    "_CONTAINERS_USERNS_CONFIGURED=done", "_CONTAINERS_ROOTLESS_UID=0", "_CONTAINERS_ROOTLESS_GID=0"]
EOF
    : >"$T/registries.conf"
}

# A binfmt_misc of this user namespace's own, empty at first.
binfmt=/proc/sys/fs/binfmt_misc
# Registers Debian's entry for the emulator given (qemu-<cpu>-static), with
# the flags that let it run inside a container: O and P (as Debian's own),
# and F, so that the kernel opens the emulator now, from this root.
register() {
    local entry=/usr/share/binfmts/${1%-static}
    [ ! -e "$binfmt/${entry##*/}" ] || return 0
    field() { sed -n "s/^$1 //p" "$entry"; }
    printf ':%s:M:%s:%s:%s:%s:OPF' "${entry##*/}" "$(field offset)" "$(field magic)" \
        "$(field mask)" "$(field interpreter)" >"$binfmt/register"
}

# Whether this kernel runs the platform's binary itself.
runs_here() {
    "$top/tests/lib/bound" "$out/kov-3.0-linux-$1" -v >/dev/null 2>&1
}

podman_checks() {
    podman_setup
    mount -t binfmt_misc binfmt_misc "$binfmt"
    local row name platform arch emulator machine load foreign=
    load=$(readme_commands 'The image' 'skopeo copy oci-archive:kov-3.0-oci.tar:3.0 containers-storage:')
    [ -n "$load" ] || { echo "podman: no skopeo copy to containers-storage in the README" >&2; exit 1; }
    cd "$tmp"
    cp "$out/kov-3.0-oci.tar" .

    # An image of a platform this kernel does not run, with no emulator
    # registered: status 1, which only the output tells from a miss.
    for row in "${rows[@]}"; do
        read -r name platform arch emulator machine _order <<<"$row"
        runs_here "$name" || { foreign=$row; break; }
    done
    if [ -n "$foreign" ]; then
        read -r name platform arch emulator machine _order <<<"$foreign"
        IFS=/ read -r _os architecture variant <<<"$platform"
        bash -c "${load/skopeo copy/skopeo copy -q --override-arch $architecture ${variant:+--override-variant $variant}}"
        local status=0
        podman run --rm --network=host kov:3.0 one.kov.test @127.0.0.2 >"$tmp/out" 2>"$tmp/err" || status=$?
        if [ $status -eq 1 ] && [ ! -s "$tmp/out" ] && grep -qi 'exec format error' "$tmp/err"; then
            echo "podman: $platform with no emulator: status 1 and '$(grep -i 'exec format' "$tmp/err")'"
        else
            fail "$platform with no emulator: status $status, '$(cat "$tmp/out" "$tmp/err")'"
        fi
    fi

    # Every platform, loaded as the README says (another platform's image
    # with skopeo's --override-arch and --override-variant), then run.
    for row in "${rows[@]}"; do
        read -r name platform arch emulator machine _order <<<"$row"
        IFS=/ read -r _os architecture variant <<<"$platform"
        runs_here "$name" || register "$emulator"
        bash -c "${load/skopeo copy/skopeo copy -q --override-arch $architecture ${variant:+--override-variant $variant}}"
        check_runs "podman, $platform" "$machine" podman run --rm --network=host kov:3.0
    done
    names_are "skopeo copy"

    # podman's own load, of this machine's platform, as the README gives it.
    local podman_load
    podman_load=$(readme_commands 'The image' 'podman load')
    podman rmi -f kov:3.0 >/dev/null
    bash -c "$podman_load" >/dev/null 2>&1
    check_runs "podman load" "$(uname -m)" podman run --rm --network=host kov:3.0
    names_are "podman load"
    wait_checks

    # The README's own image with a health check, built as it says: healthy
    # while the name resolves, unhealthy when the server is gone, healthy
    # again when it is back.
    local build before=$failures
    build=$(readme_commands 'kov in an image of your own' 'podman build')
    (cd "$tmp/app" && bash -c "$build") >/dev/null
    podman inspect app | jq -e '.[0].Healthcheck.Test[0] == "CMD"' >/dev/null ||
        fail "the README's podman build keeps no exec-form health check"
    # (podman's timer for it would be a systemd unit, which it says it
    # cannot make here; podman healthcheck run needs none)
    podman run -d --name app --network=host app >/dev/null 2>"$tmp/podman-run.log"
    # healthy: status 0 and nothing said; unhealthy: status 1 and "unhealthy"
    health_is() {
        local got status=0
        got=$(podman healthcheck run app 2>&1) || status=$?
        [ "$status $got" = "$1" ] || fail "the README's health check gives '$status $got' $2, not '$1'"
    }
    health_is "0 " "while $health_name resolves at $health_server"
    stop_dnsmasq
    health_is "1 unhealthy" "with no server at $health_server"
    start_dnsmasq
    health_is "0 " "with the server back"
    podman rm -f -t 0 app >/dev/null 2>&1
    [ $failures -ne "$before" ] ||
        echo "podman: the README's HEALTHCHECK image, healthy, unhealthy with no server, healthy again"

    # The FROM scratch examples of "Exit status", for this machine's platform
    # and one the kernel does not run, built with the binaries put beside
    # them as the README says, and run as they are (their own server has no
    # route here: status 1 at once, nothing sent), with a lookup and with -v.
    local doc entry rows_built=() before
    for row in "${rows[@]}"; do
        [ "${row%% *}" != "$native" ] || rows_built+=("$row")
    done
    [ -z "$foreign" ] || rows_built+=("$foreign")
    for doc in README kov.1; do
        mkdir -p "$tmp/scratch-$doc"
        scratch_example "$doc" >"$tmp/scratch-$doc/Dockerfile"
        grep -q '^COPY kov-' "$tmp/scratch-$doc/Dockerfile" ||
            { fail "no FROM scratch example that copies kov-<platform> in $doc"; continue; }
        cp "$out"/kov-3.0-linux-* "$tmp/scratch-$doc/"
        rename_all "$tmp/scratch-$doc"
        entry=()
        grep -q '^ENTRYPOINT \["/kov"\]' "$tmp/scratch-$doc/Dockerfile" || entry=(/kov)
        for row in "${rows_built[@]}"; do
            read -r name platform arch emulator machine _order <<<"$row"
            before=$failures
            podman build -q --format docker --platform "$platform" -t "scratch-${doc,,}" "$tmp/scratch-$doc" >/dev/null
            local status=0
            podman run --rm --network=host "scratch-${doc,,}" >"$tmp/out" 2>"$tmp/err" || status=$?
            [ $status -eq 1 ] && [ ! -s "$tmp/out" ] ||
                fail "$doc's FROM scratch example, $platform, run as it is: status $status, '$(cat "$tmp/out" "$tmp/err")'"
            local run=(podman run --rm --network=host "scratch-${doc,,}" "${entry[@]}") got
            got=$("${run[@]}" one.kov.test @127.0.0.2 2>/dev/null) && [ "$got" = 192.0.2.1 ] ||
                fail "$doc's FROM scratch example, $platform: a lookup gives '$got'"
            got=$("${run[@]}" -v 2>/dev/null) && [ "$got" = "$(version_of "$machine")" ] ||
                fail "$doc's FROM scratch example, $platform: -v gives '$got'"
            if grep -q '^HEALTHCHECK' "$tmp/scratch-$doc/Dockerfile"; then
                podman inspect "scratch-${doc,,}" | jq -e '.[0].Healthcheck.Test[0] == "CMD"' >/dev/null ||
                    fail "$doc's FROM scratch example keeps no exec-form health check"
            fi
            [ $failures -ne "$before" ] || echo "podman: $doc's FROM scratch example, $platform: run as it is, a lookup and -v"
        done
    done
}

# The README's "Waiting for a name", every command as it gives it, against
# dnsmasq standing in for the cluster's DNS (on 127.0.0.10, for the
# cluster's 10.96.0.10: an address of this namespace's loopback) and for
# Compose's (127.0.0.11, as it is). dnsmasq holds the records that the
# commands that succeed print, and no others; the init container's command
# runs in the image.
wait_checks() {
    local cluster=10.96.0.10 stand_in=127.0.0.10 text before=$failures
    text=$(section 'Waiting for a name'; section 'Wait for a name in Kubernetes')
    # each "$ command" line, then what it prints, its status last
    local -a commands=() outputs=()
    local line
    while IFS= read -r line; do
        if [[ $line =~ ^\ *\$\ (.*) ]]; then
            commands+=("${BASH_REMATCH[1]}")
            outputs+=("")
        elif [ ${#commands[@]} -gt 0 ] && [[ $line =~ ^\ +[^\ ] ]]; then
            outputs[-1]+="${line#"${line%%[! ]*}"}"$'\n'
        fi
    done < <(sed -n '/^ *\$ kov/,/^$/p' <<<"$text")
    [ ${#commands[@]} -ge 3 ] || { fail "fewer than 3 example commands in \"Waiting for a name\""; return; }
    # the records: each name that a command prints addresses for, on its server
    local -A records=()
    local i name server
    for i in "${!commands[@]}"; do
        read -r _kov name server _rest <<<"${commands[i]}"
        server=${server#@}
        server=${server%;}
        server=${server/$cluster/$stand_in}
        local printed=${outputs[i]%$'\n'}
        [ "${printed##*$'\n'}" = 0 ] || continue
        local address
        for address in ${printed%$'\n'*}; do
            records[$server]+=" --host-record=${name%.},$address"
        done
    done
    stop_dnsmasq
    local pids=() tries
    for server in "${!records[@]}"; do
        # shellcheck disable=SC2086
        dnsmasq --conf-file="$dnsmasq_conf" --listen-address="$server" ${records[$server]} 2>/dev/null &
        pids+=($!)
    done
    mkdir -p "$tmp/wait-bin"
    cp "$out/kov-3.0-linux-$native" "$tmp/wait-bin/kov"
    for i in "${!commands[@]}"; do
        local command=${commands[i]/$cluster/$stand_in} got tries=0
        # (until dnsmasq answers)
        while got=$(PATH=$tmp/wait-bin:$PATH "$top/tests/lib/bound" bash -c "$command" 2>&1) &&
            [ "$got"$'\n' != "${outputs[i]}" ] &&
            [ $((tries += 1)) -lt 50 ]; do
            sleep 0.1
        done
        [ "$got"$'\n' = "${outputs[i]}" ] ||
            fail "\"Waiting for a name\": '${commands[i]}' prints '$got', not '${outputs[i]%$'\n'}'"
    done
    local loop
    loop=$(grep -m 1 '^    until kov ' <<<"$text" | sed 's/^    //')
    if [ -z "$loop" ]; then
        fail "no until kov ... loop in \"Waiting for a name\""
    elif ! PATH=$tmp/wait-bin:$PATH timeout 20 "$top/tests/lib/bound" bash -c "${loop/$cluster/$stand_in}"; then
        fail "\"Waiting for a name\": '$loop' does not end"
    fi
    local init
    init=$(grep -o 'command: \[.*\]' <<<"$text" | head -n 1 | sed 's/^command: //')
    local -a argv=()
    mapfile -t argv < <(jq -r '.[]' <<<"${init/$cluster/$stand_in}")
    if [ ${#argv[@]} -lt 2 ]; then
        fail "no init container command in \"Wait for a name in Kubernetes\""
    elif ! got=$(podman run --rm --network=host --entrypoint "${argv[0]}" kov:3.0 "${argv[@]:1}" 2>&1) ||
        [ -z "$got" ]; then
        fail "the init container's command $init gives '$got'"
    fi
    kill "${pids[@]}"
    wait "${pids[@]}" 2>/dev/null || true
    start_dnsmasq
    [ $failures -ne "$before" ] ||
        echo "podman: \"Waiting for a name\": ${#commands[@]} commands, the until loop and the init container's command"
}

# kov-3.0-linux-<platform> as kov-<platform>, the names the examples take.
rename_all() {
    local f
    for f in "$1"/kov-3.0-linux-*; do
        mv "$f" "$1/kov-${f##*/kov-3.0-linux-}"
    done
}

docker_checks() {
    local T=$tmp/docker
    mkdir -p "$T/bin"
    # Debian's docker, whatever else a PATH may find first
    ln -s /usr/bin/docker "$T/bin/docker"
    export PATH=$T/bin:$PATH DOCKER_HOST=unix://$T/docker.sock
    echo '{}' >"$T/daemon.json"
    # dockerd also writes /etc/docker/key.json and /run/docker/plugins, where
    # no option moves them: in this mount namespace, both folders are
    # overlays whose writes stay here. The cgroups of its containers go at
    # their end; the parent it makes for them goes below, if it made it.
    local dir
    for dir in /etc /run; do
        mkdir -p "$T/overlay$dir/up" "$T/overlay$dir/work"
        mount -t overlay overlay -o "lowerdir=$dir,upperdir=$T/overlay$dir/up,workdir=$T/overlay$dir/work" "$dir"
    done
    local new_cgroups=()
    for dir in /sys/fs/cgroup/*/; do
        [ -e "$dir/docker" ] || new_cgroups+=("$dir/docker")
    done
    dockerd --data-root "$T/data" --exec-root "$T/exec" --pidfile "$T/docker.pid" \
        --host "$DOCKER_HOST" --config-file "$T/daemon.json" --bridge=none --iptables=false \
        --ip6tables=false --storage-driver vfs >"$T/dockerd.log" 2>&1 &
    local dockerd_pid=$! tries=0
    until docker version >/dev/null 2>&1; do
        if ! kill -0 "$dockerd_pid" 2>/dev/null || [ $((tries += 1)) -gt 100 ]; then
            echo "docker: SKIPPED: dockerd did not start: $(tail -n 1 "$T/dockerd.log")"
            kill "$dockerd_pid" 2>/dev/null || true
            return 0
        fi
        sleep 0.1
    done
    cd "$tmp"
    cp "$out/kov-3.0-oci.tar" .
    local load row name platform arch emulator machine
    # what the README says of this docker and the OCI archive itself
    if docker load -i kov-3.0-oci.tar >"$tmp/out" 2>&1; then
        fail "docker $(docker version -f '{{.Server.Version}}') loads the OCI archive itself; the README says it cannot"
    elif ! grep -q 'blobs/json: no such file or directory' "$tmp/out"; then
        fail "docker load of the OCI archive fails otherwise than the README says: $(cat "$tmp/out")"
    fi
    load=$(readme_commands 'The image' 'skopeo copy oci-archive:kov-3.0-oci.tar:3.0 docker-archive:')
    [ -n "$load" ] || fail "no skopeo copy to docker-archive in the README"
    for row in "${rows[@]}"; do
        read -r name platform arch emulator machine _order <<<"$row"
        runs_here "$name" || continue
        IFS=/ read -r _os architecture variant <<<"$platform"
        rm -f kov.tar
        bash -c "${load/skopeo copy/skopeo copy -q --override-arch $architecture}" >/dev/null
        check_runs "docker, $platform" "$machine" docker run --rm --network=host kov:3.0
    done
    # The README's image with its health check under docker's own timer, made
    # short here: healthy, then unhealthy with no server.
    local build before=$failures
    build=$(readme_commands 'kov in an image of your own' 'docker build')
    rm -f kov.tar
    bash -c "${load/skopeo copy/skopeo copy -q}" >/dev/null
    (cd "$tmp/app" && bash -c "$build") >/dev/null
    docker run -d --name app --network=host --health-interval=200ms --health-retries=1 app >/dev/null
    wait_health() {
        local got tries=0
        while got=$(docker inspect -f '{{.State.Health.Status}}' app) && [ "$got" != "$1" ]; do
            [ $((tries += 1)) -lt 100 ] || { fail "the README's health check under docker: $got, not $1 $2"; return; }
            sleep 0.1
        done
    }
    wait_health healthy "while $health_name resolves"
    stop_dnsmasq
    wait_health unhealthy "with no server"
    start_dnsmasq
    wait_health healthy "with the server back"
    docker rm -f app >/dev/null
    [ $failures -ne "$before" ] ||
        echo "docker: the README's HEALTHCHECK image, healthy, unhealthy with no server, healthy again"
    kill "$dockerd_pid"
    wait "$dockerd_pid" || true
    for dir in "${new_cgroups[@]}"; do
        rmdir "$dir" 2>/dev/null || true
    done
}

"${runtime}_checks"
[ $failures -eq 0 ] || { echo "$runtime: $failures checks failed" >&2; exit 1; }
echo "$runtime: ok"
