#!/usr/bin/env bash
# End to end: the real colvaro binary, started under Xvfb with a file to open, must show a window
# with something in it (a blank screen has one colour; the window with its grid has hundreds).
set -euo pipefail
app=$1
file=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data"
export XDG_CONFIG_HOME="$work/config" # the window settings
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
shot="$work/window.png"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  "$0" "$1" & pid=$!
  # Wait for the window to be mapped and painted.
  for _ in $(seq 1 50); do
    sleep 0.2
    if xwininfo -root -tree 2>/dev/null | grep -q "Colvaro"; then break; fi
  done
  sleep 1
  import -window root "$2"
  kill $pid; wait $pid 2>/dev/null || true
' "$app" "$file" "$shot"
colours=$(identify -format '%k' "$shot")
echo "screenshot has $colours colours"
if [ "$colours" -lt 50 ]; then
  echo "the window looks blank"
  exit 1
fi
test -d "$XDG_DATA_HOME/Tallyvane" || { echo "no support folder was made"; exit 1; }
