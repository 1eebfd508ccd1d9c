#pragma once

// Helpers of the importer's tests: dBASE tables written with shapelib's own
// writer (and dBASE III memo files beside them), a pinned German desktop
// for the regional cell texts, and the cells of a row source as text.

#include "ImportSource.h"

#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <shapefil.h>

#include <gtest/gtest.h>

// A list of texts as one text, one entry a line, for readable failures.
inline std::string Lines(const QStringList &aList)
{
  return aList.join(QLatin1Char('\n')).toStdString();
}

inline QString ImportFixture(const char *aName)
{
  return QDir(QStringLiteral(QV_IMPORTER_TEST_DATA)).filePath(QString::fromUtf8(aName));
}

// Cells of numbers and dates are regional: the tests read them on a German
// desktop whatever the machine's own.
class TGermanDesktop
{
public:
  TGermanDesktop() : fOld(QLocale()) { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
  ~TGermanDesktop() { QLocale::setDefault(fOld); }

private:
  QLocale fOld;
};

// One field of a test table: its name, dBASE type and width.
struct TDbfField
{
  const char *Name;
  char Type; // C, N, D, L or M
  int Width;
  int Decimals = 0;
};

// Writes a dBASE table with shapelib's writer. Cells are texts ("" is
// null); a memo cell's text goes into a dBASE III .dbt beside the table.
// aCodePage is "LDID/87" (language driver in the header) or a .cpg name;
// texts are given as bytes already in that code page.
inline void WriteDbf(const QString &aPath, const QList<TDbfField> &aFields, const QList<QList<QByteArray>> &aRows,
                     const char *aCodePage = "LDID/87", const QList<int> &aDeleted = {})
{
  DBFHandle h = DBFCreateEx(QFile::encodeName(aPath).constData(), aCodePage);
  ASSERT_TRUE(h) << aPath.toStdString();
  for (const TDbfField &f : aFields)
    ASSERT_GE(DBFAddNativeFieldType(h, f.Name, f.Type, f.Width, f.Decimals), 0) << f.Name;
  QByteArray memo(512, '\0');
  for (int r = 0; r < aRows.size(); ++r)
    for (int c = 0; c < aFields.size(); ++c) {
      const QByteArray &v = aRows.at(r).value(c);
      if (v.isEmpty()) {
        DBFWriteNULLAttribute(h, r, c);
      } else if (aFields.at(c).Type == 'M') {
        const int block = int(memo.size() / 512);
        QByteArray text = v + "\x1A\x1A";
        text.append(QByteArray((512 - text.size() % 512) % 512, '\0'));
        memo += text;
        DBFWriteStringAttribute(h, r, c, QByteArray::number(block).constData());
      } else if (aFields.at(c).Type == 'N') {
        DBFWriteDoubleAttribute(h, r, c, v.toDouble());
      } else if (aFields.at(c).Type == 'D') {
        // shapelib writes a text into a date field as a number.
        DBFWriteAttributeDirectly(h, r, c, const_cast<char *>(v.constData()));
      } else {
        DBFWriteStringAttribute(h, r, c, v.constData());
      }
    }
  for (int r : aDeleted)
    DBFMarkRecordDeleted(h, r, 1);
  DBFClose(h);
  bool memos = false;
  for (const TDbfField &f : aFields)
    memos = memos || f.Type == 'M';
  if (memos) {
    const quint32 next = quint32(memo.size() / 512);
    for (int i = 0; i < 4; ++i)
      memo[i] = char((next >> (8 * i)) & 0xFF);
    QFile file(aPath.left(aPath.size() - 3) + (aPath.endsWith(QLatin1String("DBF")) ? "DBT" : "dbt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(memo);
  }
}

// Every row of a source, cells joined by "|".
inline QStringList SourceRows(TQVRowSource &aSource)
{
  QStringList columns;
  aSource.GetColumns(columns);
  QStringList out;
  const int count = aSource.GetContactNumber();
  aSource.StartFirst();
  for (int r = 0; r < count; ++r) {
    QStringList cells;
    for (int c = 1; c <= columns.size(); ++c) {
      QString v;
      aSource.GetByIndex(c, v);
      cells << v;
    }
    out << cells.join(QLatin1Char('|'));
    aSource.MoveNext();
  }
  return out;
}
