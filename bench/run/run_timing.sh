#!/usr/bin/env bash
# Times scripts/run with everything already built, as a user meets it: from the start of the script
# to the window on screen, and from Ctrl+Q in the window to the script's end (the window closed and
# the service stopped). The window runs on a private Xvfb display; each round starts in a fresh home.
# Also times the service alone: from its start to its address, and from a SIGTERM to its exit.
# Usage: bench/run/run_timing.sh [ROUNDS]   (the build directory must be up to date)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
rounds="${1:-5}"
build="${LINGROVE_BUILD_DIR:-$root/build}"
work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }

display=":$((90 + RANDOM % 500))"
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do DISPLAY="$display" xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done

# The first run fills the data directory and the checks' stamps, as any run after the first finds them.
first_home="$work/home0"
mkdir -p "$first_home"
HOME="$first_home" DISPLAY="$display" "$root/scripts/run" >/dev/null 2>&1 &
run_pid=$!
for _ in $(seq 1 400); do
  wid="$(DISPLAY="$display" xdotool search --onlyvisible --name '^Lingrove$' 2>/dev/null | head -n 1 || true)"
  [ -n "$wid" ] && break
  sleep 0.05
done
sleep 2
[ -n "${wid:-}" ] && DISPLAY="$display" xdotool windowfocus --sync "$wid" key ctrl+q 2>/dev/null || kill "$run_pid"
wait "$run_pid" 2>/dev/null || true

echo "round  to window (s)  Ctrl+Q to script end (s)"
for round in $(seq "$rounds"); do
  start=$(now)
  HOME="$first_home" DISPLAY="$display" "$root/scripts/run" >/dev/null 2>&1 &
  run_pid=$!
  wid=""
  while [ -z "$wid" ]; do
    wid="$(DISPLAY="$display" xdotool search --onlyvisible --name '^Lingrove$' 2>/dev/null | head -n 1 || true)"
    kill -0 "$run_pid" 2>/dev/null || { echo "scripts/run ended before its window showed" >&2; exit 1; }
    [ -n "$wid" ] || sleep 0.03 # often enough to see it, seldom enough not to slow it
  done
  shown=$(now)
  sleep 3 # the service goes on warming its engines meanwhile, as when a user starts at once
  DISPLAY="$display" xdotool windowfocus --sync "$wid"
  closing=$(now)
  DISPLAY="$display" xdotool key ctrl+q
  wait "$run_pid" 2>/dev/null || true
  echo "  $round    $(elapsed "$start" "$shown")           $(elapsed "$closing" "$(now)")"
done

echo "service alone: start to address, SIGTERM to exit (s)"
for _ in $(seq "$rounds"); do
  log="$work/service.log"
  : >"$log"
  start=$(now)
  "$build/service/lingrove-service" serve --listen 127.0.0.1:0 --data "$work/service" \
    --content "$root/content" --packs "$build/assets/packs" --warm >"$log" 2>&1 &
  pid=$!
  until grep -q 'http://' "$log"; do sleep 0.005; done
  announced=$(now)
  sleep 1 # the warm-up threads are busy, as they are when a window closes early
  stop=$(now)
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "  $(elapsed "$start" "$announced")  $(elapsed "$stop" "$(now)")"
done
