#!/usr/bin/env bash
# Load test of the study endpoints of lingrove-service on loopback with wrk: GET /api/next and
# POST /api/answer, each first paced at RATE requests per second, then as fast as it goes.
# Starts the service on a free port with a fresh data directory (SQLite, or DB=postgresql://…),
# the repository's content and a new device, prints throughput and latency percentiles, and stops
# the service when done.
#
#   bench/service/run_wrk.sh [BUILD_DIR]
#   env: DURATION=20s RATE=500 CONNECTIONS=10 THREADS=2 MAX_CONNECTIONS=50 MAX_DURATION=10s DB=
#        DB_THREADS= (the service's --db-threads; its default when empty) ANSWER_CARDS=100
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-${LINGROVE_BUILD_DIR:-$root/build}}"
service="$build/service/lingrove-service"
duration="${DURATION:-20s}"
rate="${RATE:-500}"
connections="${CONNECTIONS:-10}"
threads="${THREADS:-2}"
max_connections="${MAX_CONNECTIONS:-50}"
max_duration="${MAX_DURATION:-10s}"

for tool in wrk curl jq; do
  command -v "$tool" >/dev/null || { echo "run_wrk: $tool is not installed (scripts/setup)" >&2; exit 1; }
done
[ -x "$service" ] || { echo "run_wrk: no $service; build lingrove-service first" >&2; exit 1; }

tmp="$(mktemp -d /tmp/lingrove-wrk.XXXXXX)"
pid=""
cleanup() {
  [ -z "$pid" ] || { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; }
  rm -rf "$tmp"
}
trap cleanup EXIT

db_args=()
[ -z "${DB:-}" ] || db_args=(--db "$DB")
[ -z "${DB_THREADS:-}" ] || db_args+=(--db-threads "$DB_THREADS")
"$service" serve --listen 127.0.0.1:0 --data "$tmp/data" --content "$root/content" "${db_args[@]}" \
  >"$tmp/out.log" 2>"$tmp/err.log" &
pid=$!
base=""
for _ in $(seq 1 600); do # the first start imports the decks
  base="$(grep -o 'http://[0-9.:]*' "$tmp/out.log" 2>/dev/null | head -n 1 || true)"
  [ -n "$base" ] && break
  kill -0 "$pid" 2>/dev/null || { cat "$tmp/err.log" >&2; echo "run_wrk: the service did not start" >&2; exit 1; }
  sleep 0.1
done
[ -n "$base" ] || { echo "run_wrk: the service did not report its address" >&2; exit 1; }

token="$(curl -fsS -X POST -H 'content-type: application/json' -d '{"courses":"pt"}' "$base/api/device" | jq -r .token)"
card="$(curl -fsS -H "x-device-token: $token" "$base/api/next?course=pt" | jq -r '.card.id // empty')"
[ -n "$card" ] || { echo "run_wrk: /api/next gave no card (is content/deck/pt filled?)" >&2; exit 1; }
# The answers go to the deck's first ANSWER_CARDS cards in turn. Answers to one card are taken one
# at a time (each is scheduled from the state the one before left), so ANSWER_CARDS=1 measures
# how fast one card can be answered, not the service.
answer_cards="${ANSWER_CARDS:-100}"
cards="$(curl -fsS "$base/api/deck?course=pt&limit=$answer_cards" | jq -r '[.cards[].id] | join(",")')"
answer='{"card_id":"CARD","grade":3,"exercise":"flashcard"}'

echo "lingrove-service at $base ($([ -n "${DB:-}" ] && echo PostgreSQL || echo SQLite)), answers to $answer_cards cards in turn, $(nproc) cores"
printf '%-18s %-16s %10s %9s %9s %9s %9s %8s\n' endpoint load req/s p50 p90 p99 max non-2xx

# run NAME LOAD CONNECTIONS DURATION RATE METHOD PATH BODY (RATE 0: as fast as it goes)
run() {
  local name="$1" load="$2" conns="$3" time="$4" pace="$5" method="$6" path="$7" body="$8" out
  out="$(LG_TOKEN="$token" LG_METHOD="$method" LG_BODY="$body" LG_CARDS="$cards" LG_RATE="$pace" LG_THREADS="$threads" \
    wrk -t"$threads" -c"$conns" -d"$time" --latency -s "$here/paced.lua" "$base$path")"
  echo "$out" >>"$tmp/wrk.log"
  local rps p50 p90 p99 max bad
  rps="$(awk '/^Requests\/sec:/ {print $2}' <<<"$out")"
  p50="$(awk '$1 == "50%" {print $2}' <<<"$out")"
  p90="$(awk '$1 == "90%" {print $2}' <<<"$out")"
  p99="$(awk '$1 == "99%" {print $2}' <<<"$out")"
  max="$(awk '$1 == "Latency" && NF >= 4 {print $4; exit}' <<<"$out")"
  bad="$(awk '/Non-2xx or 3xx responses:/ {print $NF}' <<<"$out")"
  printf '%-18s %-16s %10s %9s %9s %9s %9s %8s\n' "$name" "$load" "$rps" "$p50" "$p90" "$p99" "$max" "${bad:-0}"
  if grep -q 'Socket errors' <<<"$out"; then grep 'Socket errors' <<<"$out" | sed 's/^/    /'; fi
}

run "GET /api/next" "${rate}/s, c=$connections" "$connections" "$duration" "$rate" GET "/api/next?course=pt" ""
run "POST /api/answer" "${rate}/s, c=$connections" "$connections" "$duration" "$rate" POST "/api/answer" "$answer"
run "GET /api/next" "max, c=$max_connections" "$max_connections" "$max_duration" 0 GET "/api/next?course=pt" ""
run "POST /api/answer" "max, c=$max_connections" "$max_connections" "$max_duration" 0 POST "/api/answer" "$answer"

if [ -n "${KEEP_LOG:-}" ]; then cp "$tmp/wrk.log" "$KEEP_LOG"; fi
