#!/usr/bin/env bash
# Makes the pictures of docs/layouts.md from the sample game: each is the last
# frame of a headless replay of one of its input files, run on a fresh copy of
# the game as built (build/as-built/demo). Run it again after changing the sample game's screens.
#   bash scripts/make-doc-images.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-${BUILD_DIR:-build}}
if [ ! -x "$build/vel" ] || [ ! -f "$build/as-built/demo/GameData/data0.pack" ]; then
  echo "make-doc-images: build first (cmake --build $build)" >&2
  exit 1
fi
out=docs/images
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# picture, input file of examples/demo, frames to run
shots=(
  "scene.png demo_input.txt 380"
  "menu.png screens_input.txt 410"
  "backlog.png screens_input.txt 445"
  "save.png save_load_input.txt 250"
  "load.png save_load_input.txt 470"
)
for shot in "${shots[@]}"; do
  read -r picture input frames <<<"$shot"
  rm -rf "$work/game"
  cp -r "$build/as-built/demo" "$work/game"
  "$build/vel" --headless --frames "$frames" --input "examples/demo/$input" --png "$out/$picture" "$work/game"
  echo "$out/$picture: frame $frames of $input"
done

# The start-up menu is a desktop window: its picture is the one the form test
# draws over the sample game under a virtual display.
if command -v xvfb-run >/dev/null && [ -x "$build/test_shell" ]; then
  rm -f "$build/screenshots/startup_menu_demo.png"
  SDL_AUDIODRIVER=dummy xvfb-run -a "$build/test_shell" \
    --gtest_filter='FormViews.TheDemosStartUpMenuPlaysItsBanner' >/dev/null
  cp "$build/screenshots/startup_menu_demo.png" "$out/startup.png"
  echo "$out/startup.png: the start-up menu's form test"
else
  echo "make-doc-images: $out/startup.png needs xvfb-run and $build/test_shell" >&2
fi
