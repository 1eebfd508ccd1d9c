#!/usr/bin/python3
# Writes the table sources the importer is tested with: one data set as
# CSV (Python's csv module), as .xlsx written part by part with zipfile
# (shared and inline strings, a date style, three sheets; the same workbook
# again as DATA.XLSX) and as .xls (xlwt, three sheets). The files are checked
# in; run this only to change them (Debian: python3-xlwt). The CSV holds
# numbers and dates as a German desktop shows them, which is what the
# workbooks' typed cells become there.
import csv, datetime, shutil, zipfile, xlwt
from xml.sax.saxutils import escape

header = ["Name", "Street, No", "City", "Born", "Phone", "Amount", "Note"]
rows = [
    ["Lee, Ann", "Main St. 5", "Springfield", datetime.date(2027, 3, 15), 4401234, 1200.5, "Müller €"],
    ["Bob Stone", 'Elm "Lane" 7', "Köln", datetime.date(1980, 12, 1), 5550100, 0, "two words"],
    ["Carla Diaz", None, "Madrid", None, None, 12.25, "=1+1"],
]


def german(v):
    if v is None:
        return ""
    if isinstance(v, datetime.date):
        return v.strftime("%d.%m.%Y")
    if isinstance(v, float):
        return repr(v).replace(".", ",")
    return str(v)


with open("people.csv", "w", newline="", encoding="utf-8") as f:
    w = csv.writer(f)
    w.writerow(header)
    for r in rows:
        w.writerow([german(v) for v in r])


def col(c):
    return "ABCDEFGHIJ"[c]


def serial(d):
    return (d - datetime.date(1899, 12, 30)).days


def sheet_xml(table, shared):
    out = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>',
           '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>']
    for ri, r in enumerate(table, start=1):
        out.append('<row r="%d">' % ri)
        for ci, v in enumerate(r):
            ref = "%s%d" % (col(ci), ri)
            if v is None:
                continue
            if isinstance(v, datetime.date):
                out.append('<c r="%s" s="1"><v>%d</v></c>' % (ref, serial(v)))
            elif isinstance(v, (int, float)):
                out.append('<c r="%s"><v>%s</v></c>' % (ref, repr(v)))
            elif ci % 2 == 0:
                # Every other text column is kept inline, the rest shared.
                out.append('<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (ref, escape(v)))
            else:
                if v not in shared:
                    shared.append(v)
                out.append('<c r="%s" t="s"><v>%d</v></c>' % (ref, shared.index(v)))
        out.append('</row>')
    out.append('</sheetData></worksheet>')
    return "".join(out)


def xlsx(path):
    names = ["People", "Second", "Third"]
    tables = [[header] + rows, [["Other"], ["x"]], [["Third"], ["y"]]]
    shared = []
    sheets = [sheet_xml(t, shared) for t in tables]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="xml" ContentType="application/xml"/></Types>')
        z.writestr("xl/workbook.xml",
                   '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
                   'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>' +
                   "".join('<sheet name="%s" sheetId="%d" r:id="rId%d"/>' % (n, i + 1, i + 1) for i, n in enumerate(names)) +
                   '</sheets></workbook>')
        z.writestr("xl/_rels/workbook.xml.rels",
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">' +
                   "".join('<Relationship Id="rId%d" Target="worksheets/sheet%d.xml"/>' % (i + 1, i + 1) for i in range(3)) +
                   '</Relationships>')
        z.writestr("xl/styles.xml",
                   '<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
                   '<numFmts count="1"><numFmt numFmtId="164" formatCode="dd/mm/yyyy"/></numFmts>'
                   '<cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="164"/></cellXfs></styleSheet>')
        z.writestr("xl/sharedStrings.xml",
                   '<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">' +
                   "".join('<si><t>%s</t></si>' % escape(s) for s in shared) + '</sst>')
        for i, s in enumerate(sheets):
            z.writestr("xl/worksheets/sheet%d.xml" % (i + 1), s)


xlsx("people.xlsx")
shutil.copyfile("people.xlsx", "DATA.XLSX")

book = xlwt.Workbook(encoding="utf-8")
datestyle = xlwt.easyxf(num_format_str="DD.MM.YYYY")
sh = book.add_sheet("People")
for ri, r in enumerate([header] + rows):
    for ci, v in enumerate(r):
        if v is None:
            continue
        if isinstance(v, datetime.date):
            sh.write(ri, ci, v, datestyle)
        else:
            sh.write(ri, ci, v)
book.add_sheet("Second").write(0, 0, "Other")
book.add_sheet("Third").write(0, 0, "Third")
book.save("people.xls")
