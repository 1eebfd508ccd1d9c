#!/usr/bin/python3
# Writes the source files the sheet reader and the opportunity import are
# tested with: one data set as CSV (Python's csv module), .xlsx (openpyxl)
# and .xls (xlwt). The files are checked in; run this only to change them
# (Debian: python3-openpyxl, python3-xlwt).
import csv, datetime, openpyxl, xlwt

header = ["Opportunity Template", "Opportunity Status", "Amount Discussed", "Amount Closed",
          "Estimated Completion Date", "Remark", "Seats", "Sponsor, lead"]
rows = [
    ["LIC", "Open", 1200.5, 0, datetime.date(2027, 3, 15), "Kick-off, phase 1", 12, None],
    ["SUP", "Won", 300, 300, datetime.date(2027, 1, 31), 'Says "yes"', None, None],
    ["NOPE", "Open", 5, None, None, "unknown template", None, None],
    ["LIC", None, None, None, None, "Grüße € 5", 3, None],
]


def text(v):
    if v is None:
        return ""
    if isinstance(v, datetime.date):
        return v.isoformat()
    return str(v)


with open("opps.csv", "w", newline="", encoding="utf-8") as f:
    w = csv.writer(f)
    w.writerow(header)
    for r in rows:
        w.writerow([text(v) for v in r])


def workbook(path, title, fmt, extra_sheet):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = title
    ws.append(header)
    for r in rows:
        ws.append(r)
    for row in ws.iter_rows(min_row=2, min_col=5, max_col=5):
        for c in row:
            if c.value is not None:
                c.number_format = fmt
    if extra_sheet:
        wb.create_sheet("Notes").append(["nothing here"])
    wb.save(path)


workbook("opps.xlsx", "Opportunities", "dd.mm.yyyy", True)
# The same data in a one-sheet workbook whose name is in capitals.
workbook("DATA.XLSX", "Data", "yyyy-mm-dd", False)

book = xlwt.Workbook(encoding="utf-8")
sh = book.add_sheet("Opportunities")
datestyle = xlwt.easyxf(num_format_str="DD.MM.YYYY")
for c, v in enumerate(header):
    sh.write(0, c, v)
for i, r in enumerate(rows, start=1):
    for c, v in enumerate(r):
        if v is None:
            continue
        if isinstance(v, datetime.date):
            sh.write(i, c, datetime.datetime(v.year, v.month, v.day), datestyle)
        else:
            sh.write(i, c, v)
book.add_sheet("Notes").write(0, 0, "nothing here")
book.add_sheet("More").write(0, 0, "x")
book.save("opps.xls")

# Windows-1252 text with a quoted line break.
with open("ansi.csv", "wb") as f:
    f.write('Name,Note\r\n"Grüße","two\r\nlines"\r\nCafé,€ 5\r\n'.encode("cp1252"))

# Eight records with a byte-order mark; the date of the sixth (sheet row 7)
# does not read.
with open("bad_date.csv", "w", newline="", encoding="utf-8-sig") as f:
    w = csv.writer(f)
    w.writerow(header[:5])
    for i in range(8):
        w.writerow(["LIC", "Open", str(i + 1), "0", "2027-02-30x" if i == 5 else "2027-02-%02d" % (i + 1)])
