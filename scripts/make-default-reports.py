#!/usr/bin/env python3
"""Writes database/share/reports.db: the report folders and reports that
every new database gets, as templates of the report engine's XML."""
import os
import sqlite3
import sys
from xml.sax.saxutils import escape, quoteattr

HERE = os.path.dirname(os.path.abspath(__file__))
TARGET = os.path.join(HERE, "..", "database", "share", "reports.db")


def element(kind, text, x, y, w, h, size=10, bold=False, align="left", decimals=-1):
    return ('<Element kind="%s" x="%g" y="%g" width="%g" height="%g" size="%g" bold="%s" align="%s" '
            'decimals="%d">%s</Element>' % (kind, x, y, w, h, size, "true" if bold else "false", align,
                                             decimals, escape(text)))


def band(kind, height, elements):
    return '<Band kind="%s" height="%g">%s</Band>' % (kind, height, "".join(elements))


def template(title, query, bands, groups="", script=""):
    return ('<?xml version="1.0"?>\n<QuorvaneReport version="1" title=%s>'
            '<Page size="A4" landscape="false" left="15" top="15" right="15" bottom="15"/>%s%s%s%s%s'
            '<Script>%s</Script></QuorvaneReport>\n' % (quoteattr(title), query, bands[0], bands[1], groups,
                                                       "".join(bands[2:]), escape(script)))


def page_footer():
    return band("footer", 8, [element("date", "", 0, 2, 60, 5, 8),
                              element("page", "Page [Page] of [Pages]", 60, 2, 120, 5, 8, align="right")])


CONTACT_LIST = template(
    "Contact List",
    '<Query sql="false"><SQL></SQL>'
    '<Table name="QV_CONTACT"/><Table name="QV_PRIMARY_PHONE"/>'
    '<Field table="QV_CONTACT" field="CO_DISPLAYNAME" alias="Contact Display Name"/>'
    '<Field table="QV_CONTACT" field="CO_OR_DISPLAYNAME" alias="Contact Organization Name"/>'
    '<Field table="QV_PRIMARY_PHONE" field="PH_PHONE" alias="Primary Phone Number"/>'
    '<Join table1="QV_CONTACT" table2="QV_PRIMARY_PHONE" type="dajtLeftOuter" fields1="CO_KEY" operators="=" '
    'fields2="NA_KEY"/>'
    '<Sort field="QV_CONTACT.CO_DISPLAYNAME"/></Query>',
    [band("title", 14, [element("text", "[Title]", 0, 0, 180, 10, 16, True)]),
     band("header", 8, [element("text", "Name", 0, 1, 70, 6, 10, True),
                        element("text", "Company", 72, 1, 60, 6, 10, True),
                        element("text", "Phone", 134, 1, 46, 6, 10, True)]),
     band("detail", 5, [element("field", "CO_DISPLAYNAME", 0, 0, 70, 5),
                        element("field", "CO_OR_DISPLAYNAME", 72, 0, 60, 5),
                        element("field", "PH_PHONE", 134, 0, 46, 5)]),
     page_footer(),
     band("summary", 10, [element("text", "Contacts:", 0, 3, 30, 5, 10, True),
                          element("count", "", 32, 3, 30, 5, 10, True)])])

HISTORY_SQL = ("SELECT CO_KEY, CO_DISPLAYNAME, HI_DATE, TY_DESC, HI_SUBJECT, HI_CREATOR FROM QV_CONTACT "
               "INNER JOIN QV_HISTORY_VIEW ON QV_HISTORY_VIEW.NA_KEY = QV_CONTACT.CO_KEY%s "
               "ORDER BY CO_DISPLAYNAME, HI_DATE")

HISTORY_SCRIPT = """// Asks from which day on the history is listed.
function two(n) { return (n < 10 ? '0' : '') + n; }
var today = new Date();
var since = GetDate('History List', 'List the history since:', new Date(today.getFullYear() - 1, today.getMonth(), today.getDate()));
var day = since.getFullYear() + '-' + two(since.getMonth() + 1) + '-' + two(since.getDate());
Report.SetVariable('Since', since.toLocaleDateString());
ModReportSQL("%s");
""" % (HISTORY_SQL % " WHERE HI_DATE >= '\" + day + \"'")

HISTORY_LIST = template(
    "History List",
    '<Query sql="true"><SQL>%s</SQL></Query>' % escape(HISTORY_SQL % ""),
    [band("title", 14, [element("text", "[Title] since [Var:Since]", 0, 0, 180, 10, 16, True)]),
     band("header", 8, [element("text", "Date", 0, 1, 36, 6, 10, True),
                        element("text", "Type", 38, 1, 32, 6, 10, True),
                        element("text", "Subject", 72, 1, 78, 6, 10, True),
                        element("text", "By", 152, 1, 28, 6, 10, True)]),
     band("detail", 5, [element("field", "HI_DATE", 0, 0, 36, 5),
                        element("field", "TY_DESC", 38, 0, 32, 5),
                        element("field", "HI_SUBJECT", 72, 0, 78, 5),
                        element("field", "HI_CREATOR", 152, 0, 28, 5)]),
     page_footer(),
     band("summary", 10, [element("text", "Entries:", 0, 3, 30, 5, 10, True),
                          element("count", "", 32, 3, 30, 5, 10, True)])],
    groups='<Group field="CO_DISPLAYNAME" newPage="false">%s%s</Group>' % (
        band("groupHeader", 8, [element("field", "CO_DISPLAYNAME", 0, 2, 180, 6, 11, True)]),
        band("groupFooter", 6, [element("count", "", 152, 0, 28, 5, 8, align="right")])),
    script=HISTORY_SCRIPT)


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else TARGET
    if os.path.exists(target):
        os.remove(target)
    db = sqlite3.connect(target)
    db.execute("CREATE TABLE QV_RB_FOLDER (FO_FOLDERID INTEGER PRIMARY KEY, FO_FOLDERNAME VARCHAR(50) NOT NULL, "
               "FO_PARENTID INTEGER NOT NULL)")
    db.execute("CREATE TABLE QV_RB_ITEM (IT_ITEMID INTEGER PRIMARY KEY, IT_FOLDERID INTEGER NOT NULL, "
               "IT_ITEMNAME VARCHAR(50) NOT NULL,\n  IT_ITEMSIZE INTEGER, IT_ITEMTYPE INTEGER NOT NULL, "
               "IT_MODIFIED REAL NOT NULL, IT_DELETED REAL, IT_TEMPLATE BLOB)")
    # The items name their folders by number: a new database numbers its
    # folders from 1 in this order.
    db.execute("INSERT INTO QV_RB_FOLDER VALUES (1, 'Contacts', -1)")
    db.execute("INSERT INTO QV_RB_FOLDER VALUES (2, 'History', -1)")
    modified = 46375.0  # 19 December 2026
    for key, folder, name, text in ((1, 1, "Contact List", CONTACT_LIST), (2, 2, "History List", HISTORY_LIST)):
        db.execute("INSERT INTO QV_RB_ITEM VALUES (?, ?, ?, ?, 1, ?, NULL, ?)",
                   (key, folder, name, len(text), modified, text))
    db.commit()
    db.close()


if __name__ == "__main__":
    main()
