#!/usr/bin/env bash
# End to end under Xvfb with the real platform plugin: a first session with a checking export,
# played through the widgets by ui_mapping_walkthrough (profile built from nothing, saved, picked
# again for the same file in a fresh window, exported), then the QFX read back by ofxdump.
#
#   mapping_walkthrough_test.sh WALKTHROUGH FIXTURES [PICTURES_FOLDER]
#
# With a pictures folder the step pictures are kept there; those without "walkthrough" in their
# name are the ones docs/screenshots holds.
set -euo pipefail
walkthrough=$1
fixtures=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=${3:-$work/out}
export XDG_RUNTIME_DIR="$work/runtime"
export XDG_CONFIG_HOME="$work/config" # the window settings
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
xvfb-run -a -s "-screen 0 1400x1000x24" "$walkthrough" "$out" "$fixtures/ui/everyday_checking.csv" \
  Posted=date Description=payee Amount=amount Type=memo \
  'payee={Description}' 'clean=^DEBIT CARD PURCHASE [0-9]+ ' \
  'rule=Description:BLUE BEAN:Blue Bean Coffee' account=7700441799
qfx="$out/walkthrough.qfx"
dump=$(ofxdump "$qfx" 2>&1) || { echo "ofxdump could not read the export"; echo "$dump"; exit 1; }
count=$(grep -c "Transaction type:" <<<"$dump" || true)
echo "ofxdump read $count transactions"
[ "$count" -eq 12 ] || { echo "expected 12 transactions"; exit 1; }
grep -q "Blue Bean Coffee" <<<"$dump" || { echo "the rename rule did not reach the file"; exit 1; }
grep -q "FRESHMART #2231 PORTLAND OR" <<<"$dump" || { echo "the clean-up rule did not reach the file"; exit 1; }
grep -q "7700441799" <<<"$dump" || { echo "the account number did not reach the file"; exit 1; }
