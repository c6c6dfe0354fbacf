#!/bin/sh
# xlsx_import_compare.sh BUILD_DIR [ROWS]: generates a bank export of ROWS rows (default 100000)
# as two workbooks (inline strings, shared-string table) and measures side by side, in CPU seconds
# (user + system, so other processes' load does not count):
#   - our importer (bench/tools/xlsx_import_time, best of 3, with its peak memory);
#   - openpyxl in read-only mode reading every cell's value;
#   - unzip -p inflating the same worksheet and shared-string parts.
set -eu
build=$1
rows=${2:-100000}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bench/generate_bank_csv" "$rows" "$work/bank.csv"
/usr/bin/python3 "$here/make_xlsx.py" "$work/bank.csv" "$work/bank"

cpu() { /usr/bin/time -f "%U %S" "$@" 2>&1 >/dev/null | tail -1 | awk '{printf "%.3f", $1 + $2}'; }

for kind in inline shared; do
    file="$work/bank-$kind.xlsx"
    echo "== $kind strings ($(du -k "$file" | cut -f1) KiB)"
    "$build/bench/xlsx_import_time" "$file" 3
    echo "openpyxl read-only: $(cpu /usr/bin/python3 -c '
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
n = 0
for ws in wb.worksheets:
    for row in ws.iter_rows(values_only=True):
        n += len(row)
' "$file") s CPU"
    parts=$(unzip -Z1 "$file" | grep -E '^xl/(worksheets/sheet[0-9]+|sharedStrings)\.xml$' | tr '\n' ' ')
    # shellcheck disable=SC2086
    echo "unzip -p: $(cpu unzip -p "$file" $parts) s CPU"
done
