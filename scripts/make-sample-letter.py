#!/usr/bin/env python3
"""Writes the sample letter of the document merge: a small .docx whose
merge codes are all codes of the merge-field catalogue's contact fields.
Usage: make-sample-letter.py OUTPUT.docx"""
import sys
import zipfile
from xml.sax.saxutils import escape

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"

# One line a paragraph; an empty line is an empty paragraph.
LINES = [
    "{*Organization Name*}",
    "{*Display Name*}",
    "{*Address*}",
    "{*City*}, {*State*} {*Postal Code*}",
    "{*Country*}",
    "",
    "Dear {*Salutation*} {*Last Name*},",
    "",
    "Thank you for your interest in our products and services. Enclosed you will find our current "
    "price list and the description of our service contract.",
    "",
    "We will call you at {*Primary Phone*} next week to answer your questions; until then you can "
    "reach us by replying to the mail we sent to {*Primary Email*}.",
    "",
    "Kind regards,",
    "",
    "Your sales team",
]


def paragraph(text):
    if not text:
        return "<w:p/>"
    return '<w:p><w:r><w:t xml:space="preserve">%s</w:t></w:r></w:p>' % escape(text)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    body = "".join(paragraph(line) for line in LINES)
    with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                   '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" '
                   'ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/>'
                   '<Override PartName="/word/document.xml" ContentType="application/'
                   'vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')
        z.writestr("_rels/.rels",
                   '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                   '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
                   'relationships/officeDocument" Target="word/document.xml"/></Relationships>')
        z.writestr("word/document.xml",
                   '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                   '<w:document xmlns:w="%s"><w:body>%s'
                   '<w:sectPr><w:pgSz w:w="11906" w:h="16838"/>'
                   '<w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440"/></w:sectPr>'
                   '</w:body></w:document>' % (W, body))


if __name__ == "__main__":
    main()
