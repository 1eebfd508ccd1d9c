/*
 * Builds the whole XML document in memory and saves it once at the end. Run asks the data filler
 * for the contact of every listed key, opens one element for it and passes the histories that
 * contact owns to WriteHistory. Attribute values and note text go through XmlSafe there, and the
 * count of dropped characters travels back so that Run can name the affected entries as problems.
 * Unreadable contacts and dropped characters are reported but do not keep the file from being
 * written.
 */
#include "QVHistoryXml.h"

#include "QVContact.h"
#include "QVContactType.h"
#include "QVDBDataFiller.h"
#include "QVHistory.h"

#include <QBuffer>
#include <QDateTime>
#include <QLocale>
#include <QXmlStreamWriter>
#include <cmath>

namespace {

// True becomes "-1", not "1"; Modified, DeletionFlag and UseHistDate share this form.
QString flag(bool aValue)
{
  return aValue ? QStringLiteral("-1") : QStringLiteral("0");
}

} // namespace

TQVHistoryXmlWriter::TQVHistoryXmlWriter(TQVDBDataFiller &aFiller) : fFiller(aFiller) {}

int TQVHistoryXmlWriter::ExportedType(int aStoredType)
{
  switch (aStoredType) {
  case 1:
  case 2:
  case 3:
  case 15:
  case 16:
  case 17:
    return aStoredType;
  default:
    // Stored type 17 stays 17, while 4 becomes 3 and can then no longer be told from an entry
    // stored as 3.
    return 3;
  }
}

QString TQVHistoryXmlWriter::XmlSafe(const QString &aText, int *aDropped)
{
  QString out;
  out.reserve(aText.size());
  // Adds to the caller's counter without resetting it, so one counter can sum several texts.
  const auto drop = [aDropped] {
    if (aDropped)
      ++*aDropped;
  };
  for (qsizetype i = 0; i < aText.size(); ++i) {
    const QChar c = aText.at(i);
    const char16_t u = c.unicode();
    // A vertical tab is the manual line break of word processors; the
    // program's own break is CR LF.
    if (u == 0x0B) {
      out += QStringLiteral("\r\n");
      continue;
    }
    // This test has to come before the next one, which would drop both halves of a valid pair. The
    // increment inside at() steps over the low half.
    if (c.isHighSurrogate() && i + 1 < aText.size() && aText.at(i + 1).isLowSurrogate()) {
      out += c;
      out += aText.at(++i);
      continue;
    }
    // Below 0x20 just tab, LF and CR pass. "a", vertical tab, "b", form feed comes out as "a", CR
    // LF, "b" with one character counted, as the replaced tab is no loss.
    if (c.isSurrogate() || (u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) || u == 0xFFFE || u == 0xFFFF) {
      drop();
      continue;
    }
    out += c;
  }
  return out;
}

QString TQVHistoryXmlWriter::PlainDateTimeText(TDateTime aValue)
{
  const QDateTime dt = QVDateTime::ToQDateTime(aValue);
  if (!dt.isValid())
    return QString();
  // Half a second past 14:05:09 ends in "14:05:09.500"; a full second has no fraction. An invalid
  // moment has already left as an empty text.
  return dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz") : QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

int TQVHistoryXmlWriter::WriteHistory(QXmlStreamWriter &aXml, const TQVHistory &aHistory, int aPosition)
{
  const TQVHistory &h = aHistory;
  const TQVNote *note = h.HistNote();
  int dropped = 0;
  aXml.writeStartElement(QStringLiteral("HList-") + QString::number(aPosition));
  // All attributes and the note below share this counter, so the return value covers the whole
  // entry.
  auto attr = [&aXml, &dropped](const char *aName, const QString &aValue) {
    aXml.writeAttribute(QString::fromLatin1(aName), XmlSafe(aValue, &dropped));
  };
  attr("DBKey", QString::number(h.DBKey()));
  attr("OwnerDBKey", QString::number(h.OwnerDBKey()));
  attr("InsertKey", QString::number(h.InsertKey()));
  attr("GuidKey", h.GuidKey());
  attr("Type", QString::number(ExportedType(h.StoredHistType())));
  attr("Description", h.Description());
  attr("Modified", flag(h.Modified()));
  attr("DeletionFlag", flag(h.DeletionFlag()));
  attr("TimeStamp", QVDateTime::DateTimeText(h.TimeStamp()));
  attr("ExecError", h.ExecError());
  attr("Creator", h.Creator());
  attr("Date", QVDateTime::DateTimeText(h.Date()));
  attr("MsgInfo", h.MsgInfo());
  attr("Subject", h.Subject());
  // An entry without a note still gets the attribute, with key 0; RO and Control fall back in the
  // same way.
  attr("NoteDBKey", QString::number(note ? note->DBKey() : 0));
  attr("NameDBKey", QString::number(h.NameDBKey()));
  attr("UseHistDate", flag(h.UseHistDate()));
  attr("AltOwnerDisplayName", h.AltOwnerDisplayName());
  attr("AltOwnerNaKey", QString::number(h.AltOwnerNAKey()));
  attr("RO", QString::number(note ? note->NoteRO() : 0));
  attr("Control", note ? note->GuidKey() : QString());
  // The two moments once more in a form no desktop setting changes: the
  // user's short date says "04.03.2026" on one desktop and "3/4/2026" on
  // another, and the importer takes these first.
  attr("DateISO", PlainDateTimeText(h.Date()));
  attr("TimeStampISO", PlainDateTimeText(h.TimeStamp()));
  // A "]]>" in the note is split over two CDATA sections by the writer;
  // the reader joins the element's text again. Every XML reader turns a CR
  // inside CDATA into a line feed, so each CR travels as a character
  // reference between sections and a CR LF comes back as CR LF.
  const QStringList pieces = XmlSafe(note ? note->Note() : QString(), &dropped).split(QLatin1Char('\r'));
  for (qsizetype i = 0; i < pieces.size(); ++i) {
    if (i > 0)
      aXml.writeEntityReference(QStringLiteral("#13"));
    // Empty pieces between references need no section. A note without text is a single empty piece
    // and still gets its empty section.
    if (!pieces.at(i).isEmpty() || pieces.size() == 1)
      aXml.writeCDATA(pieces.at(i));
  }
  aXml.writeEndElement();
  return dropped;
}

TQVExportResult TQVHistoryXmlWriter::Run(const QStringList &aNAKeys, TDateTime aFrom, TDateTime aTo,
                                         const QString &aPath, IQVExportProgress *aProgress)
{
  TQVExportResult result;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // No declaration and no indentation: the reader takes UTF-8 without one.
  QXmlStreamWriter xml(&buffer);
  xml.setAutoFormatting(false);
  const QDateTime now = QDateTime::currentDateTime();
  xml.writeStartElement(QStringLiteral("Quorvane"));
  xml.writeAttribute(QStringLiteral("Author"), QStringLiteral("Quorvane"));
  xml.writeAttribute(QStringLiteral("Date"), QVDateTime::ShortDateText(now.date()));
  xml.writeAttribute(QStringLiteral("Time"), QLocale().toString(now.time(), QVDateTime::LongTimeFormat()));
  xml.writeAttribute(QStringLiteral("MinVerMajor"), QStringLiteral("9"));
  xml.writeAttribute(QStringLiteral("MinVerMinor"), QStringLiteral("2"));
  xml.writeStartElement(QStringLiteral("Data"));
  if (aProgress)
    aProgress->Start(tr("Exporting Histories"));
  int last = 0;
  QStringList failed, lossy;
  for (int i = 0; i < aNAKeys.size(); ++i) {
    // Asked before the element is opened, so a stop leaves the XML balanced and the contacts
    // written so far are still saved.
    if (aProgress && aProgress->StopRequested()) {
      result.Stopped = true;
      break;
    }
    xml.writeStartElement(QStringLiteral("NODE-") + QString::number(i));
    bool ok = false;
    // A key that is not a whole number never reaches the filler; it is listed as failed like a
    // contact that could not be read.
    const int key = aNAKeys.at(i).trimmed().toInt(&ok);
    std::unique_ptr<TQVContactData> contact = ok ? fFiller.FillContactDataByKey(key, foHistory, aFrom, aTo) : nullptr;
    if (!contact)
      failed << aNAKeys.at(i);
    else if (contact->ConType() == ctPerson || contact->ConType() == ctCompany) {
      TQVHistoryList *list = contact->Histories();
      for (int j = 0; j < list->Count(); ++j) {
        const auto *h = static_cast<const TQVHistory *>(list->GetiItem(j));
        // The owner test comes first, so entries of other owners are not written. The number is
        // the list index: with entry 1 skipped, the elements are HList-0 and HList-2.
        if (h && h->OwnerDBKey() == key && WriteHistory(xml, *h, j) > 0)
          lossy << QStringLiteral("\"%1\"").arg(h->Subject());
      }
    }
    xml.writeEndElement();
    ++result.Lines;
    if (aProgress) {
      // Three contacts report 33, 67 and 100. With many contacts several round to the same
      // percentage, and just the first of them is reported.
      const int pos = static_cast<int>(std::lround((i + 1) * 100.0 / aNAKeys.size()));
      if (pos > last)
        aProgress->SetPosition(last = pos);
    }
  }
  xml.writeEndElement(); // Data
  xml.writeEndElement(); // Quorvane
  if (aProgress)
    aProgress->Finish();
  if (!failed.isEmpty())
    result.AddProblem(tr("These contacts could not be read; their elements are empty. NAKey is %1")
                          .arg(failed.join(QStringLiteral(", "))));
  if (!lossy.isEmpty())
    result.AddProblem(tr("These histories held control characters (such as a form feed) that an XML file cannot "
                         "carry; they were left out: %1")
                          .arg(lossy.join(QStringLiteral(", "))));
  // QBuffer writes straight into bytes, so the document is complete once the root is closed.
  result.Written = QVCsv::SaveFile(aPath, bytes, result.Error);
  return result;
}
