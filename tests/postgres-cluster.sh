#!/usr/bin/env bash
# A PostgreSQL cluster of the tests' own, for the league's tests against
# PostgreSQL:
#   postgres-cluster.sh start STATE [OWNER [PORT]]
#                                     makes a cluster in a new folder under /tmp,
#                                     starts it on 127.0.0.1 and PORT (or a free
#                                     port when none is given), and writes its
#                                     URL (with a password made for it) to
#                                     STATE/url, mode 0600
#   postgres-cluster.sh stop STATE    stops it and removes its folder
# The cluster lives no longer than OWNER, a process id (by default the process
# that started the script, CTest):
# a watcher stops it and removes its folder once that process is gone, so that
# a run stopped early (--stop-on-failure, Ctrl-C, a timeout) leaves nothing.
# The server runs as an unprivileged user: as root, as nobody. Where PostgreSQL
# is not installed, start says so in STATE/missing and succeeds, and the
# tests that need it are skipped with those words.
set -euo pipefail
action=$1
state=$2

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
as=()
if [ "$(id -u)" -eq 0 ]; then as=(setpriv --reuid=nobody --regid=nogroup --clear-groups --); fi

case $action in
start)
  rm -rf "$state"
  mkdir -p "$state"
  if [ -z "$bin" ] || [ ! -x "$bin/initdb" ] || [ ! -x "$bin/pg_ctl" ]; then
    echo "PostgreSQL is not installed (./setup tests installs it): the league's tests against it are skipped" |
      tee "$state/missing"
    exit 0
  fi
  cluster=$(mktemp -d /tmp/tradevane-postgres.XXXXXX)
  echo "$cluster" > "$state/cluster"
  password=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
  umask 077
  printf '%s\n' "$password" > "$cluster/password"
  if [ ${#as[@]} -gt 0 ]; then chown -R nobody:nogroup "$cluster"; fi
  "${as[@]}" "$bin/initdb" -D "$cluster/data" -U postgres --auth=scram-sha-256 \
    --pwfile="$cluster/password" -E UTF8 --no-locale > "$cluster/initdb.log"
  rm -f "$cluster/password"
  # The port given, or a free one: tried at random until the server starts
  # on one.
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    port=${4:-$((20000 + RANDOM % 40000))}
    if "${as[@]}" "$bin/pg_ctl" -D "$cluster/data" -l "$cluster/server.log" -w -t 30 \
      -o "-c listen_addresses=127.0.0.1 -p $port -k $cluster -c max_connections=200" start > /dev/null; then
      printf 'postgresql://postgres:%s@127.0.0.1:%s/postgres\n' "$password" "$port" > "$state/url"
      owner=${3:-$PPID}
      setsid bash -c '
        owner=$1 cluster=$2; shift 2
        while kill -0 "$owner" 2> /dev/null && [ -d "$cluster/data" ]; do sleep 1; done
        if [ -d "$cluster/data" ]; then
          "$@" -D "$cluster/data" -m immediate -w stop > /dev/null 2>&1 || true
          rm -rf "$cluster"
        fi
      ' watcher "$owner" "$cluster" "${as[@]}" "$bin/pg_ctl" < /dev/null > /dev/null 2>&1 &
      exit 0
    fi
    if [ -n "${4:-}" ]; then break; fi
  done
  cat "$cluster/server.log" >&2
  exit 1
  ;;
stop)
  if [ -f "$state/cluster" ]; then
    cluster=$(cat "$state/cluster")
    if [ -d "$cluster/data" ]; then "${as[@]}" "$bin/pg_ctl" -D "$cluster/data" -m fast -w stop > /dev/null || true; fi
    rm -rf "$cluster"
  fi
  rm -rf "$state"
  ;;
*)
  echo "usage: postgres-cluster.sh start STATE [OWNER [PORT]] | stop STATE" >&2
  exit 2
  ;;
esac
