"""make_xlsx.py IN.csv OUT_PREFIX: turns a generated bank export (bench/tools/generate_bank_csv)
into two workbooks for the import benchmark:

  OUT_PREFIX-inline.xlsx  written by openpyxl in write-only mode (inline strings);
  OUT_PREFIX-shared.xlsx  the same cells with a shared-string table, in the layout spreadsheet
                          applications write (openpyxl of this vintage writes inline strings only).

Dates become date serials and amounts numbers, as a bank's own workbook export holds them.
Run with /usr/bin/python3 (Debian's openpyxl)."""
import csv
import datetime
import sys
import zipfile
from xml.sax.saxutils import escape

import openpyxl

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
RELS = "http://schemas.openxmlformats.org/package/2006/relationships"
DOC = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
EPOCH = datetime.date(1899, 12, 30)


def typed(row):
    date, description, reference, amount, currency, balance = row
    month, day, year = (int(p) for p in date.split("/"))
    return [datetime.date(year, month, day), description, reference,
            float(amount.replace(",", "")), currency, float(balance.replace(",", ""))]


def column(i):
    return "ABCDEF"[i]


def write_inline(rows, path):
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet("Transactions")
    for row in rows:
        ws.append(row)
    wb.save(path)


def write_shared(rows, path):
    index = {}
    strings = []
    out = [f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<worksheet xmlns="{MAIN}" xmlns:r="{DOC}">'
           f'<dimension ref="A1:F{len(rows)}"/><sheetData>']
    for r, row in enumerate(rows, start=1):
        cells = []
        for c, value in enumerate(row):
            ref = f"{column(c)}{r}"
            if isinstance(value, str):
                if value == "":
                    continue
                i = index.setdefault(value, len(strings))
                if i == len(strings):
                    strings.append(value)
                cells.append(f'<c r="{ref}" t="s"><v>{i}</v></c>')
            elif isinstance(value, datetime.date):
                cells.append(f'<c r="{ref}" s="1"><v>{(value - EPOCH).days}</v></c>')
            else:
                cells.append(f'<c r="{ref}" s="2"><v>{value!r}</v></c>')
        out.append(f'<row r="{r}" spans="1:6">{"".join(cells)}</row>')
    out.append("</sheetData></worksheet>")

    def si(s):
        space = ' xml:space="preserve"' if s != s.strip() else ""
        return f"<si><t{space}>{escape(s)}</t></si>"

    sst = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<sst xmlns="{MAIN}" count="{len(strings)}" '
           f'uniqueCount="{len(strings)}">' + "".join(si(s) for s in strings) + "</sst>")
    parts = {
        "[Content_Types].xml": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
        '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
        '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
        '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/></Types>',
        "_rels/.rels": f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="{RELS}"><Relationship Id="rId1" Type="{DOC}/officeDocument" Target="xl/workbook.xml"/></Relationships>',
        "xl/workbook.xml": f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<workbook xmlns="{MAIN}" xmlns:r="{DOC}"><sheets><sheet name="Transactions" sheetId="1" r:id="rId1"/></sheets></workbook>',
        "xl/_rels/workbook.xml.rels": f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="{RELS}"><Relationship Id="rId1" Type="{DOC}/worksheet" Target="worksheets/sheet1.xml"/>'
        f'<Relationship Id="rId2" Type="{DOC}/sharedStrings" Target="sharedStrings.xml"/>'
        f'<Relationship Id="rId3" Type="{DOC}/styles" Target="styles.xml"/></Relationships>',
        "xl/worksheets/sheet1.xml": "".join(out),
        "xl/sharedStrings.xml": sst,
        # Style 1 shows dates (built-in 14), style 2 amounts (built-in 4, #,##0.00).
        "xl/styles.xml": f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<styleSheet xmlns="{MAIN}"><cellXfs count="3">'
        '<xf numFmtId="0"/><xf numFmtId="14" applyNumberFormat="1"/><xf numFmtId="4" applyNumberFormat="1"/></cellXfs></styleSheet>',
    }
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
        for name, text in parts.items():
            z.writestr(name, text.encode("utf-8"))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], newline="", encoding="utf-8") as f:
        records = list(csv.reader(f))
    rows = [records[0]] + [typed(r) for r in records[1:]]
    write_inline(rows, sys.argv[2] + "-inline.xlsx")
    write_shared(rows, sys.argv[2] + "-shared.xlsx")


if __name__ == "__main__":
    main()
