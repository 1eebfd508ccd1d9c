#pragma once

#include "ExportTestHelpers.h"

// Merge documents written and read by python3's zipfile and xml modules,
// so the tests judge our files by another reader than our own.

// A .docx (or .dotx) whose body holds the given paragraphs' XML, followed
// by its section properties.
inline QString QVWriteDocx(const QString &aPath, const QString &aBodyXml)
{
  return QVRunPython(
      QStringLiteral(
          "import sys,zipfile\n"
          "W='http://schemas.openxmlformats.org/wordprocessingml/2006/main'\n"
          "WP='http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing'\n"
          "kind='template' if sys.argv[1].endswith('.dotx') else 'document'\n"
          "z=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n"
          "z.writestr('[Content_Types].xml','<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
          "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
          "vnd.openxmlformats-officedocument.wordprocessingml.'+kind+'.main+xml\"/></Types>')\n"
          "z.writestr('_rels/.rels','<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
          "officeDocument\" Target=\"word/document.xml\"/></Relationships>')\n"
          "z.writestr('word/document.xml','<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
          "<w:document xmlns:w=\"'+W+'\" xmlns:wp=\"'+WP+'\"><w:body>'+sys.argv[2]+"
          "'<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>')\n"
          "z.close()\n"),
      {aPath, aBodyXml});
}

// The body of a merged .docx as python reads it: one line per paragraph,
// "<page>" for a page break, "<br>" for a line break, "[b]" before text of
// a bold run; then "bookmarks:" and "drawings:" with the ids in order, and
// the main part's content type.
inline QString QVReadDocx(const QString &aPath)
{
  return QVRunPython(
      QStringLiteral(
          "import sys,zipfile\n"
          "import xml.etree.ElementTree as ET\n"
          "W='{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'\n"
          "WP='{http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing}'\n"
          "z=zipfile.ZipFile(sys.argv[1])\n"
          "root=ET.fromstring(z.read('word/document.xml'))\n"
          "body=root.find(W+'body')\n"
          "out=[]\n"
          "for p in body.iter(W+'p'):\n"
          "  line=''\n"
          "  for r in p.iter(W+'r'):\n"
          "    bold=r.find(W+'rPr/'+W+'b') is not None\n"
          "    for c in r:\n"
          "      if c.tag==W+'t': line+=('[b]' if bold else '')+(c.text or '')\n"
          "      elif c.tag==W+'br': line+='<page>' if c.get(W+'type')=='page' else '<br>'\n"
          "  out.append(line)\n"
          "out.append('bookmarks:'+','.join(b.get(W+'id') for b in body.iter(W+'bookmarkStart')))\n"
          "out.append('drawings:'+','.join(d.get('id') for d in body.iter(WP+'docPr')))\n"
          "ct=z.read('[Content_Types].xml').decode()\n"
          "out.append('template' if 'template.main' in ct else 'document')\n"
          "out.append('sectPr:'+str(len(body.findall(W+'sectPr'))))\n"
          "sys.stdout.write('\\n'.join(out)+'\\n')\n"),
      {aPath});
}

// An .odt whose text holds the given paragraphs' XML.
inline QString QVWriteOdt(const QString &aPath, const QString &aTextXml)
{
  return QVRunPython(
      QStringLiteral(
          "import sys,zipfile\n"
          "NS='xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
          "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
          "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
          "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" office:version=\"1.3\"'\n"
          "z=zipfile.ZipFile(sys.argv[1],'w')\n"
          "z.writestr(zipfile.ZipInfo('mimetype'),'application/vnd.oasis.opendocument.text')\n"
          "z.writestr('META-INF/manifest.xml','<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
          "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.3\">"
          "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/"
          "vnd.oasis.opendocument.text\"/><manifest:file-entry manifest:full-path=\"content.xml\" "
          "manifest:media-type=\"text/xml\"/></manifest:manifest>')\n"
          "z.writestr('content.xml','<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content '+NS+'>"
          "<office:automatic-styles><style:style style:name=\"P1\" style:family=\"paragraph\" "
          "style:parent-style-name=\"Standard\"><style:text-properties fo:font-weight=\"bold\"/></style:style>"
          "</office:automatic-styles><office:body><office:text><text:sequence-decls/>'+sys.argv[2]+"
          "'</office:text></office:body></office:document-content>',zipfile.ZIP_DEFLATED)\n"
          "z.close()\n"),
      {aPath, aTextXml});
}

// The text of a merged .odt: one line per paragraph, "<page>" before a
// paragraph whose style breaks the page, "<br>" for a line break; then
// whether the mimetype entry comes first and uncompressed. Blanks and tabs
// of the format's own elements read as the characters.
inline QString QVReadOdt(const QString &aPath)
{
  return QVRunPython(
      QStringLiteral(
          "import sys,zipfile\n"
          "import xml.etree.ElementTree as ET\n"
          "T='{urn:oasis:names:tc:opendocument:xmlns:text:1.0}'\n"
          "S='{urn:oasis:names:tc:opendocument:xmlns:style:1.0}'\n"
          "O='{urn:oasis:names:tc:opendocument:xmlns:office:1.0}'\n"
          "FO='{urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0}'\n"
          "z=zipfile.ZipFile(sys.argv[1])\n"
          "root=ET.fromstring(z.read('content.xml'))\n"
          "breaks=set()\n"
          "for st in root.iter(S+'style'):\n"
          "  pp=st.find(S+'paragraph-properties')\n"
          "  if pp is not None and pp.get(FO+'break-before')=='page': breaks.add(st.get(S+'name'))\n"
          "def text(e):\n"
          "  s=e.text or ''\n"
          "  for c in e:\n"
          "    if c.tag==T+'line-break': s+='<br>'\n"
          "    elif c.tag==T+'s': s+=' '*int(c.get(T+'c') or 1)\n"
          "    elif c.tag==T+'tab': s+='\\t'\n"
          "    else: s+=text(c)\n"
          "    s+=c.tail or ''\n"
          "  return s\n"
          "out=[]\n"
          "for p in root.find(O+'body').find(O+'text'):\n"
          "  if p.tag in (T+'p',T+'h'):\n"
          "    out.append(('<page>' if p.get(T+'style-name') in breaks else '')+text(p))\n"
          "first=z.infolist()[0]\n"
          "out.append('mimetype first stored' if first.filename=='mimetype' and first.compress_type==0 else 'bad')\n"
          "sys.stdout.write('\\n'.join(out)+'\\n')\n"),
      {aPath});
}
