#!/usr/bin/env bash
# Runs the sample game built into build/demo: in its window when a display is
# there, else headless for 600 frames, writing build/demo.png and a summary.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
if [ ! -x "$build/vel" ] || [ ! -f "$build/demo/GameData/data0.pack" ]; then
  echo "run-demo: build first (cmake -S . -B $build -G Ninja && cmake --build $build)" >&2
  exit 1
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/vel" "$build/demo"
fi
hashes=$(mktemp)
trap 'rm -f "$hashes"' EXIT
start=$(date +%s%N)
status=0
"$build/vel" --headless --frames 600 --png "$build/demo.png" --frame-hashes "$hashes" \
  --input "$build/demo/demo_input.txt" "$build/demo" || status=$?
ms=$(( ($(date +%s%N) - start) / 1000000 ))
frames=$(wc -l < "$hashes")
pictures=$(cut -d' ' -f2 "$hashes" | sort -u | wc -l)
errors=no
[ -f "$build/demo/ERRORLOG.txt" ] && errors=yes
echo "demo: exit $status, $frames frames ($pictures different pictures) in $ms ms, error log: $errors, last frame: $build/demo.png"
exit "$status"
