#!/usr/bin/env bash
# scripts/editor-screenshot.sh BUILD_DIR [OUTPUT]: the editor on its default
# project under a private Xvfb with openbox, the two panels set beside the
# main window, grabbed into docs/screenshots/template-editor.png.
# Needs xvfb, openbox, xdotool and imagemagick.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?build folder}
out=${2:-$top/docs/screenshots/template-editor.png}
display=:$((90 + RANDOM % 100))
state=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$state"; }
trap cleanup EXIT
Xvfb "$display" -screen 0 1440x900x24 -nolisten tcp & pids+=($!)
sleep 1
DISPLAY=$display openbox & pids+=($!)
sleep 1
DISPLAY=$display QT_QPA_PLATFORM=xcb XDG_DATA_HOME=$state "$build/bin/lmf_template_editor" & pids=($! "${pids[@]}")
editor=${pids[0]}
for _ in $(seq 60); do
    [ "$(DISPLAY=$display xdotool search --onlyvisible --pid "$editor" 2>/dev/null | wc -l)" -ge 3 ] && break
    sleep 0.5
done
sleep 3 # the page's images
export DISPLAY=$display
for w in $(xdotool search --onlyvisible --pid "$editor"); do
    case "$(xdotool getwindowname "$w")" in
    "Lumaform Template Editor") xdotool windowmove "$w" 10 34 ;;
    "Font") xdotool windowmove "$w" 1016 34 ;;
    "Frame Properties") xdotool windowmove "$w" 1016 238 ;;
    esac
done
sleep 2
import -window root png:- | convert - -crop 1196x668+0+0 +repage -strip "$out"
echo "$out"
