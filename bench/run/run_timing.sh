#!/usr/bin/env bash
# Times scripts/run with everything already built: from the start of the script to the moment it
# launches the window, and from a SIGTERM to the service's exit (what the script's exit trap waits
# for once the window closes). The window is a screenshot run, so no display is needed.
# Usage: bench/run/run_timing.sh [ROUNDS]   (the build directory must be up to date)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
rounds="${1:-5}"
build="${LINGROVE_BUILD_DIR:-$root/build}"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }

echo "to window (s):"
for _ in $(seq "$rounds"); do
  start=$(now)
  shown=""
  while IFS= read -r line; do
    case "$line" in "run: local service at"*) [ -n "$shown" ] || shown=$(now) ;; esac
  done < <(HOME="$home" XDG_DATA_HOME="$home/data" QT_QPA_PLATFORM=offscreen \
             "$root/scripts/run" --screenshot "$home/shot.png" 2>/dev/null)
  echo "  $(elapsed "$start" "$shown")"
done

echo "service stop after SIGTERM (s):"
for _ in $(seq "$rounds"); do
  log="$home/service.log"
  "$build/service/lingrove-service" serve --listen 127.0.0.1:0 --data "$home/service" \
    --content "$root/content" --packs "$build/assets/packs" --warm >"$log" 2>&1 &
  pid=$!
  for _ in $(seq 1 200); do grep -q 'http://' "$log" && break; sleep 0.05; done
  sleep 1 # let the warm-up threads get going, as they are when a window closes
  start=$(now)
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "  $(elapsed "$start" "$(now)")"
done
