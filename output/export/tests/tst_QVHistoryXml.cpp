#include "ExportEngineFixture.h"
#include "ExportTestHelpers.h"
#include "QVHistoryXml.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QXmlStreamReader>

namespace {

// An element of a file as a reader takes it: its text is all its text and
// CDATA joined.
struct XmlNode
{
  QString Tag;
  QXmlStreamAttributes Attrs;
  QString Text;
  QList<XmlNode> Children;

  QString attribute(const QString &aName) const { return Attrs.value(aName).toString(); }
  const XmlNode *child(const QString &aTag) const
  {
    for (const XmlNode &c : Children)
      if (c.Tag == aTag)
        return &c;
    return nullptr;
  }
};

XmlNode readNode(QXmlStreamReader &aXml)
{
  XmlNode n;
  n.Tag = aXml.name().toString();
  n.Attrs = aXml.attributes();
  while (aXml.readNext() != QXmlStreamReader::EndElement && !aXml.hasError()) {
    if (aXml.isStartElement())
      n.Children << readNode(aXml);
    else if (aXml.isCharacters())
      n.Text += aXml.text();
  }
  return n;
}

XmlNode readFile(const QString &aPath)
{
  QFile f(aPath);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&f);
  while (!xml.atEnd() && !xml.isStartElement())
    xml.readNext();
  XmlNode root = readNode(xml);
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return root;
}

class HistoryXml : public ExportOnEngine
{
protected:
  void AddHistory(int aKey, int aNAKey, int aType, const QString &aDate, const QString &aNote)
  {
    const QString note = QString(aNote).replace(QLatin1Char('\''), QLatin1String("''"));
    QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_NOTE (NO_KEY, NO_NOTE, NO_RO, NO_CONTROL) VALUES (%1, '%2', 1, "
                                      "'n%1')")
                           .arg(aKey)
                           .arg(note),
                       QStringLiteral("INSERT INTO QV_HISTORY (HI_KEY, HI_NA_KEY, HI_NO_KEY, HI_TYPE, HI_DATE, "
                                      "HI_SUBJECT, HI_CREATOR, HI_CONTROL) VALUES (%1, %2, %1, %3, '%4', 'S%1', "
                                      "'me', 'h%1')")
                           .arg(aKey)
                           .arg(aNAKey)
                           .arg(aType)
                           .arg(aDate)});
  }
  bool WellFormed(const QString &aPath)
  {
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), aPath});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  }
  int Company(const QString &aName)
  {
    TQVCompanyData c;
    c.SetDisplayName(aName);
    c.SetActive(true);
    return Save(c);
  }
  int Person(const QString &aName)
  {
    TQVPersonData p;
    p.SetDisplayName(aName);
    p.SetActive(true);
    return Save(p);
  }

  const TDateTime fFrom = QVDateTime::Encode(2000, 1, 1), fTo = QVDateTime::Encode(2100, 1, 1);
};

TEST_P(HistoryXml, NotesTypesAndDatesTravelInAFileTheReaderTakes)
{
  const int ann = Person(QStringLiteral("Ann"));
  AddHistory(11, ann, 8, QStringLiteral("2026-03-04 00:00:00"), QStringLiteral("<a&b>"));
  AddHistory(12, ann, 17, QStringLiteral("2026-03-05 14:30:15"), QStringLiteral("x]]>y"));
  AddHistory(13, ann, 3, QStringLiteral("2026-03-06 09:00:00"), QStringLiteral("bell\x01here"));
  TQVHistoryXmlWriter writer(*fFiller);
  const QString path = Path(QStringLiteral("h.xml"));
  const TQVExportResult result = writer.Run({QString::number(ann)}, fFrom, fTo, path, nullptr);
  ASSERT_TRUE(result.Written) << result.Error.toStdString();
  EXPECT_TRUE(WellFormed(path));
  QFile raw(path);
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  EXPECT_TRUE(raw.readAll().startsWith("<Quorvane Author=\"Quorvane\" Date=\""));

  const XmlNode root = readFile(path);
  EXPECT_EQ(root.attribute(QStringLiteral("MinVerMajor")), QStringLiteral("9"));
  EXPECT_EQ(root.attribute(QStringLiteral("MinVerMinor")), QStringLiteral("2"));
  const XmlNode *data = root.child(QStringLiteral("Data"));
  ASSERT_TRUE(data && data->Children.size() == 1);
  const XmlNode &node = data->Children.first();
  ASSERT_EQ(node.Tag, QStringLiteral("NODE-0"));
  QMap<QString, XmlNode> byKey;
  // Saving the contact wrote its creation note as well.
  for (const XmlNode &h : node.Children)
    byKey[h.attribute(QStringLiteral("DBKey"))] = h;
  ASSERT_EQ(byKey.size(), 4);
  const struct
  {
    const char *Key, *Type, *Note;
    TDateTime Date;
  } expected[] = {
      {"11", "3", "<a&b>", QVDateTime::Encode(2026, 3, 4)},
      {"12", "17", "x]]>y", QVDateTime::Encode(2026, 3, 5, 14, 30, 15)},
      {"13", "3", "bellhere", QVDateTime::Encode(2026, 3, 6, 9)},
  };
  for (const auto &e : expected) {
    SCOPED_TRACE(e.Key);
    const XmlNode h = byKey.value(QString::fromLatin1(e.Key));
    EXPECT_EQ(h.attribute(QStringLiteral("Type")), QString::fromLatin1(e.Type));
    EXPECT_EQ(h.Text, QString::fromLatin1(e.Note));
    EXPECT_EQ(h.attribute(QStringLiteral("OwnerDBKey")), QString::number(ann));
    EXPECT_EQ(h.attribute(QStringLiteral("RO")), QStringLiteral("1"));
    EXPECT_EQ(h.attribute(QStringLiteral("Control")), QStringLiteral("n") + QString::fromLatin1(e.Key));
    TDateTime date = 0;
    ASSERT_TRUE(QVDateTime::ReadDateTimeText(h.attribute(QStringLiteral("Date")), date));
    EXPECT_DOUBLE_EQ(date, e.Date);
  }
  // Midnight is the date alone.
  EXPECT_EQ(byKey.value(QStringLiteral("11")).attribute(QStringLiteral("Date")),
            QVDateTime::ShortDateText(QDate(2026, 3, 4)));
}

TEST_P(HistoryXml, AnOrganisationSkipsItsMembersHistoriesAndKeepsThePositions)
{
  const int org = Company(QStringLiteral("Firm"));
  const int member = Person(QStringLiteral("Bob"));
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY) VALUES (1, %1, %2)")
                         .arg(org)
                         .arg(member)});
  AddHistory(21, member, 3, QStringLiteral("2026-01-01 10:00:00"), QStringLiteral("member"));
  AddHistory(22, org, 3, QStringLiteral("2026-01-02 10:00:00"), QStringLiteral("one"));
  AddHistory(23, org, 1, QStringLiteral("2026-01-03 10:00:00"), QStringLiteral(""));
  TQVHistoryXmlWriter writer(*fFiller);
  const QString path = Path(QStringLiteral("org.xml"));
  ASSERT_TRUE(writer.Run({QString::number(org), QStringLiteral("4711")}, fFrom, fTo, path, nullptr).Written);
  EXPECT_TRUE(WellFormed(path));
  const XmlNode root = readFile(path);
  const XmlNode *data = root.child(QStringLiteral("Data"));
  ASSERT_TRUE(data);
  const XmlNode *node = data->child(QStringLiteral("NODE-0"));
  ASSERT_TRUE(node);
  QSet<QString> names;
  for (const XmlNode &h : node->Children) {
    EXPECT_EQ(h.attribute(QStringLiteral("OwnerDBKey")), QString::number(org));
    names << h.Tag;
  }
  // The organisation's three (its creation note among them) keep their
  // positions in the loaded list, which the member's two histories share:
  // whatever the order, the member's newer creation note or its older
  // entry comes before one of the organisation's.
  EXPECT_EQ(names.size(), 3);
  EXPECT_FALSE(names.contains(QStringLiteral("HList-0")));
  for (const QString &n : names)
    EXPECT_LE(n.mid(6).toInt(), 4);
  // The unknown key still has its (empty) element.
  const XmlNode *second = data->child(QStringLiteral("NODE-1"));
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->Children.isEmpty());
}

TEST_P(HistoryXml, AnEmptyListWritesAnEmptyData)
{
  TQVHistoryXmlWriter writer(*fFiller);
  const QString path = Path(QStringLiteral("empty.xml"));
  ASSERT_TRUE(writer.Run({}, fFrom, fTo, path, nullptr).Written);
  EXPECT_TRUE(WellFormed(path));
  const XmlNode root = readFile(path);
  const XmlNode *data = root.child(QStringLiteral("Data"));
  ASSERT_TRUE(data);
  EXPECT_TRUE(data->Children.isEmpty());
}

QV_INSTANTIATE_ENGINE_TEST(HistoryXml);

} // namespace
