#!/bin/sh
# Load on tarvel-serve's /api/frame: wrk with 64 connections for a few
# seconds, the server on 4 cores and wrk on 4 others, all on 127.0.0.1.
# usage: [TARVEL_SERVE=PROGRAM] bench/serve_load.sh BUILD_DIR [SECONDS]
set -eu
build=${1:-build}
seconds=${2:-10}
here=$(cd "$(dirname "$0")/.." && pwd)
# TARVEL_SERVE names another build of the server to compare.
serve=${TARVEL_SERVE:-$build/tools/serve/tarvel-serve}
command -v wrk >/dev/null || { echo "serve_load: wrk not found (apt-get install wrk)" >&2; exit 1; }
cores=$(nproc)
if [ "$cores" -ge 8 ]; then server_cpus=0-3; client_cpus=4-7; else server_cpus=0-$((cores - 1)); client_cpus=$server_cpus; fi
log=$(mktemp)
scratch=$(mktemp -d)
HOME=$scratch taskset -c "$server_cpus" "$serve" --settings "$here/install/TARVELII.DAT" \
  --listen 127.0.0.1:0 --cache "$scratch" 2>"$log" &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null; rm -rf "$log" "$scratch"' EXIT
port=""
for _ in $(seq 50); do
  port=$(sed -n 's|.*serving http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$log")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { cat "$log" >&2; exit 1; }
url="http://127.0.0.1:$port/api/frame?date=06/21&utc=1500&flux=150&kind=MUF"
echo "tarvel-serve on CPUs $server_cpus, wrk on CPUs $client_cpus: 64 connections, ${seconds} s"
echo "GET $url"
taskset -c "$client_cpus" wrk -t4 -c64 -d"${seconds}s" --latency "$url" | tee "$log.wrk"
frames=$(awk '/^Requests\/sec/ {print $2}' "$log.wrk")
p99=$(awk '$1 == "99%" {print $2}' "$log.wrk")
echo "serve_load: $frames frames/s, p99 $p99"
rm -f "$log.wrk"
