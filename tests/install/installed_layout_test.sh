#!/usr/bin/env bash
# `cmake --install` into an empty prefix: every file is where the desktop looks for it, the desktop
# entry, the AppStream file and the file type pass their validators, and the installed programs
# run, the window opening a bank export handed over as the file manager does.
#   installed_layout_test.sh BUILD_DIR FIXTURE.csv
set -euo pipefail
build=$1
fixture=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/usr"
fail() { echo "installed: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

id=app.colvaro.Colvaro
share="$prefix/share"
expected=(
  bin/colvaro
  bin/colvaro-cli
  share/applications/$id.desktop
  share/metainfo/$id.metainfo.xml
  share/mime/packages/colvaro-qfx.xml
  share/icons/hicolor/scalable/apps/$id.svg
  share/bash-completion/completions/colvaro-cli
  share/doc/colvaro/copyright
  share/doc/colvaro/changelog.gz
)
sizes=(16 32 48 64 128 256)
for s in "${sizes[@]}"; do expected+=("share/icons/hicolor/${s}x${s}/apps/$id.png"); done
for f in "${expected[@]}"; do [ -f "$prefix/$f" ] || fail "missing $f"; done
for f in bin/colvaro bin/colvaro-cli; do [ -x "$prefix/$f" ] || fail "$f is not executable"; done
# Nothing else: no static libraries, headers or test programs slip into the install.
extra=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort | grep -vxF -f <(printf '%s\n' "${expected[@]}") |
  grep -vx 'share/man/man1/colvaro-cli\.1\.gz' || true)
[ -z "$extra" ] || fail "unexpected files: $extra"

# The icon pictures have the size their folder says.
for s in "${sizes[@]}"; do
  got=$(identify -format '%wx%h' "$share/icons/hicolor/${s}x${s}/apps/$id.png")
  [ "$got" = "${s}x${s}" ] || fail "the ${s}x${s} icon is $got"
done
xmllint --noout "$share/icons/hicolor/scalable/apps/$id.svg"

# The desktop entry: valid, starts the installed program with the file, offers it for CSV and XLSX.
desktop="$share/applications/$id.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
grep -qx 'Exec=colvaro %f' "$desktop" || fail "Exec is not 'colvaro %f'"
grep -qx "Icon=$id" "$desktop" || fail "the entry does not name the installed icon"
for type in text/csv application/vnd.openxmlformats-officedocument.spreadsheetml.sheet; do
  grep -q "^MimeType=.*$type;" "$desktop" || fail "the entry does not open $type"
done

# AppStream: valid, and its screenshots are the project's own pictures.
appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml" >/dev/null ||
  { appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml"; fail "appstreamcli rejects the metainfo"; }
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
for shot in $(sed -n 's|.*<image>https://[^<]*/\([^/<]*\)</image>.*|\1|p' "$share/metainfo/$id.metainfo.xml"); do
  [ -f "$source_dir/docs/screenshots/$shot" ] || fail "the screenshot $shot is not in docs/screenshots"
done
grep -q "<release version=\"$("$prefix/bin/colvaro-cli" --version | cut -d' ' -f2)\"" "$share/metainfo/$id.metainfo.xml" ||
  fail "the metainfo's release is not the program's version"

# The QFX type: the MIME database built from the package knows *.qfx.
xmllint --noout "$share/mime/packages/colvaro-qfx.xml"
update-mime-database "$share/mime" >/dev/null 2>&1 || fail "update-mime-database failed"
grep -q '^[0-9]*:application/vnd.intu.qfx:\*\.qfx$' "$share/mime/globs2" || fail "*.qfx is not application/vnd.intu.qfx"

# With the prefix among the desktop's data folders, "Open With" offers Colvaro for CSV and XLSX
# files, and a .qfx file has the QFX type.
update-desktop-database "$share/applications"
desktop_env=(env "XDG_DATA_DIRS=$share:/usr/share" "XDG_DATA_HOME=$work/empty" "XDG_CONFIG_HOME=$work/empty"
             "PATH=$prefix/bin:$PATH")
for type in text/csv application/vnd.openxmlformats-officedocument.spreadsheetml.sheet; do
  "${desktop_env[@]}" gio mime "$type" | grep -qx $'\t'"$id.desktop" || fail "Open With does not offer Colvaro for $type"
done
printf 'OFXHEADER:100\n' >"$work/statement.qfx"
"${desktop_env[@]}" gio info -a standard::content-type "$work/statement.qfx" |
  grep -q 'standard::content-type: application/vnd.intu.qfx$' || fail "a .qfx file is not application/vnd.intu.qfx"

# The installed programs run, with no display for --version.
env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/colvaro" --version | grep -qx 'Colvaro [0-9.]*' ||
  fail "colvaro --version"
"$prefix/bin/colvaro-cli" --version | grep -qx 'colvaro-cli [0-9.]*' || fail "colvaro-cli --version"
export XDG_DATA_HOME="$work/data"
export XDG_CONFIG_HOME="$work/config" # the window settings (recent files, geometry)
"$prefix/bin/colvaro-cli" grid "$fixture" | grep -q '"sheets"' || fail "colvaro-cli grid"

# The completion completes subcommands and options from the installed program.
completions=$(PATH="$prefix/bin:$PATH" bash -c '
    source /usr/share/bash-completion/bash_completion
    source "$1"
    offer() { COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
              COMPREPLY=(); _colvaro_cli; echo "${COMPREPLY[*]}"; }
    offer colvaro-cli ""; offer colvaro-cli convert --pro; offer colvaro-cli profiles s' \
    _ "$share/bash-completion/completions/colvaro-cli")
[ "$completions" = $'grid preview convert profiles history\n--profile --profile-file\nshow set' ] ||
  fail "the completion offers: $completions"

# Opened from the file manager: the desktop runs the entry's Exec with the file (gio launch expands
# %f as the desktop does), and the file managers that pass a file:// URL. Either way the window
# opens the file, which it remembers as the last one opened.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
folder="$work/Downloads/Bank exports"
mkdir -p "$folder"
export_file="$folder/Kontoauszüge #1.csv"
cp "$fixture" "$export_file"
url="file://$(/usr/bin/python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$export_file")"
state="$XDG_DATA_HOME/Tallyvane/app_state.json"
for how in launch url; do
  rm -f "$state"
  xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    if [ "$0" = launch ]; then PATH="$1/bin:$PATH" gio launch "$2" "$3" & else "$1/bin/colvaro" "$4" & fi
    pid=$!
    for _ in $(seq 1 150); do  # up to 30 s on a loaded machine
      sleep 0.2
      grep -qF "\"lastOpenedFilePath\"" "$5" 2>/dev/null && break
    done
    # The window gio launch started goes with the display when xvfb-run ends.
    kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true
  ' "$how" "$prefix" "$desktop" "$export_file" "$url" "$state"
  [ -f "$state" ] || fail "the window did not open the file ($how)"
  /usr/bin/python3 - "$state" "$export_file" "$how" <<'PY' || exit 1
import json, sys
state, expected, how = sys.argv[1:]
got = json.load(open(state, encoding="utf-8")).get("lastOpenedFilePath")
if got != expected:
    sys.exit(f"installed: the window opened {got!r}, not {expected!r} ({how})")
PY
done
echo "installed: every file in place and valid; the programs run and open a file from the desktop"
