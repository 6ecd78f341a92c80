#!/usr/bin/env bash
# A run of the tests cut short leaves no PostgreSQL cluster behind: a cluster
# started for a process (here a stand-in for CTest) is stopped, and its folder
# removed, once that process is killed. Exits 77 (skipped) where PostgreSQL is
# not installed.
set -euo pipefail
script=$(dirname "$0")/postgres-cluster.sh
state=$(mktemp -d)
stand_in=
# Whatever happens, nothing is left: not the cluster, not the stand-in.
trap '[ -z "$stand_in" ] || kill -KILL "$stand_in" 2> /dev/null || true
  bash "$script" stop "$state" > /dev/null 2>&1 || true' EXIT

# The stand-in starts the cluster, then waits to be killed.
bash -c 'bash "$1" start "$2" > /dev/null && [ -f "$2/url" ] && exec sleep 600' \
  stand-in "$script" "$state" < /dev/null > /dev/null 2>&1 &
stand_in=$!
for _ in $(seq 300); do [ -f "$state/url" ] || [ -f "$state/missing" ] && break; sleep 0.1; done
if [ -f "$state/missing" ]; then exit 77; fi
[ -f "$state/url" ] || { echo "the cluster did not start" >&2; exit 1; }
cluster=$(cat "$state/cluster")
pid=$(head -n 1 "$cluster/data/postmaster.pid")
kill -0 "$pid"

kill -KILL "$stand_in"
for _ in $(seq 150); do [ -d "$cluster" ] || break; sleep 0.1; done
[ ! -d "$cluster" ] || { echo "the cluster's folder outlived the run: $cluster" >&2; exit 1; }
for _ in $(seq 50); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2> /dev/null; then
  echo "the cluster's server outlived the run: $pid" >&2
  exit 1
fi
echo "stopped and removed once its run was gone"
