#include "ImportHistoryXml.h"

#include "QVContactManager.h"
#include "QVDBDataFiller.h"
#include "QVDateTime.h"
#include "QVDBAccess.h"
#include "QVHistory.h"
#include "QVLogs.h"
#include "QVReaderLimits.h"
#include "QVSecurity.h"
#include "Records.h"

#include <QFile>
#include <QXmlStreamReader>

QString TQVHistoryImportCounts::Summary() const
{
  return TQVHistoryXmlImport::tr("Import History completed: %1 added, %2 already present, %3 without their contact "
                                 "here, %4 refused, %5 failed.")
      .arg(Added)
      .arg(Present)
      .arg(Missing)
      .arg(Refused)
      .arg(Failed) +
         // A long list is named in the import log in full.
         (FailedEntries.isEmpty() ? QString()
                                  : QStringLiteral("\n\n") + FailedEntries.mid(0, 10).join(QLatin1Char('\n')) +
                                        (FailedEntries.size() > 10 ? QStringLiteral("\n…") : QString()));
}

bool TQVHistoryXmlImport::ReadFile(const QString &aPath, QList<QList<TQVXmlHistory>> &aContacts, QString &aError)
{
  aContacts.clear();
  QFile file(aPath);
  if (!file.open(QIODevice::ReadOnly)) {
    aError = tr("The file \"%1\" could not be read: %2").arg(aPath, file.errorString());
    return false;
  }
  // The file is read whole before anything is saved, so its size bounds
  // what it costs; the reader walks it without recursion, and its nesting
  // and entities are checked as they come.
  const qint64 maxSize = QVReaderLimits::HistoryFile.Value();
  if (file.size() > maxSize) {
    aError = tr("The file \"%1\" is refused: it is larger than %2 MB; %3; nothing was imported.")
                 .arg(aPath)
                 .arg(maxSize / (1024 * 1024))
                 .arg(QVReaderLimits::HistoryFile.RaiseText());
    return false;
  }
  const qint64 maxDepth = QVReaderLimits::XmlDepth.Value();
  // An element with thousands of attributes is stopped before the reader
  // spends its time on them; the histories read are held within the job's
  // memory.
  TQVXmlGuardDevice guard(file, 0, false);
  const qint64 budget = QVReaderLimits::JobMemory.Value();
  qint64 held = 0;
  QXmlStreamReader xml(&guard);
  int depth = 0;
  bool rootChecked = false;
  TQVXmlHistory *current = nullptr;
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::DTD) {
      // An entity defined outside the file is never fetched: the reader
      // would leave it out of the text silently.
      for (const QXmlStreamEntityDeclaration &e : xml.entityDeclarations())
        if (!e.systemId().isEmpty() || !e.publicId().isEmpty()) {
          xml.raiseError(tr("it uses the entity \"&%1;\", which is defined outside the file and is not read")
                             .arg(e.name()));
          break;
        }
    } else if (token == QXmlStreamReader::StartElement) {
      if (++depth > maxDepth) {
        aError = tr("The file \"%1\" is refused: its elements nest deeper than %2 levels at line %3; %4; nothing "
                    "was imported.")
                     .arg(aPath)
                     .arg(maxDepth)
                     .arg(xml.lineNumber())
                     .arg(QVReaderLimits::XmlDepth.RaiseText());
        aContacts.clear();
        return false;
      }
      const QXmlStreamAttributes a = xml.attributes();
      if (depth == 1) {
        if (a.value(QStringLiteral("Author")) != QStringLiteral("Quorvane") ||
            a.value(QStringLiteral("MinVerMajor")) != QStringLiteral("9") ||
            a.value(QStringLiteral("MinVerMinor")) != QStringLiteral("2")) {
          aError = tr("Bad XML structure");
          aContacts.clear();
          return false;
        }
        rootChecked = true;
      } else if (depth == 3) {
        aContacts.append(QList<TQVXmlHistory>());
      } else if (depth == 4) {
        TQVXmlHistory h;
        const auto v = [&a](const char *aName) { return a.value(QString::fromLatin1(aName)).toString(); };
        h.OwnerDBKey = v("OwnerDBKey");
        h.GuidKey = v("GuidKey");
        h.TimeStamp = v("TimeStamp");
        h.Creator = v("Creator");
        h.Date = v("Date");
        h.MsgInfo = v("MsgInfo");
        h.Type = v("Type");
        h.Subject = v("Subject");
        h.RO = v("RO");
        h.Control = v("Control");
        h.DateISO = v("DateISO");
        h.TimeStampISO = v("TimeStampISO");
        h.Line = int(xml.lineNumber());
        held += qint64(sizeof(TQVXmlHistory)) + 64 * 10 +
                2 * (h.OwnerDBKey.size() + h.GuidKey.size() + h.TimeStamp.size() + h.Creator.size() + h.Date.size() +
                     h.MsgInfo.size() + h.Type.size() + h.Subject.size() + h.RO.size() + h.Control.size());
        aContacts.last().append(h);
        current = &aContacts.last().last();
      }
    } else if (token == QXmlStreamReader::EndElement) {
      if (depth == 4)
        current = nullptr;
      --depth;
    } else if (token == QXmlStreamReader::Characters && current && depth == 4) {
      // The note may come as several CDATA sections.
      current->Note += xml.text();
      held += 2 * xml.text().size();
    }
    if (held > budget) {
      aError = tr("The file \"%1\" is refused: its histories take more than %2 MB of memory by line %3; %4; nothing "
                  "was imported.")
                   .arg(aPath)
                   .arg(budget >> 20)
                   .arg(xml.lineNumber())
                   .arg(QVReaderLimits::JobMemory.RaiseText());
      aContacts.clear();
      return false;
    }
  }
  if (!guard.Refusal().isEmpty()) {
    aError = tr("The file \"%1\" is refused at line %2: %3; nothing was imported.")
                 .arg(aPath)
                 .arg(xml.lineNumber())
                 .arg(guard.Refusal());
    aContacts.clear();
    return false;
  }
  if (xml.hasError() || !rootChecked) {
    aError = tr("The file \"%1\" is damaged at line %2: %3; nothing was imported.")
                 .arg(aPath)
                 .arg(xml.lineNumber())
                 .arg(xml.hasError() ? xml.errorString() : tr("no history data"));
    aContacts.clear();
    return false;
  }
  return true;
}

bool TQVHistoryXmlImport::ReadMoment(const QString &aPlain, const QString &aDesktop, TDateTime &aValue, QString &aWhy)
{
  if (!aPlain.isEmpty()) {
    if (QVDateTime::ParseSQLText(aPlain, aValue))
      return true;
    aWhy = tr("The date \"%1\" does not read as a date and time.").arg(aPlain);
    return false;
  }
  // The file does not say which desktop wrote it: "04.03.2026" is 4 March
  // on one and 3 April on another, and only a text every order reads alike
  // (or only one order reads at all) is no guess.
  static const QLocale orders[] = {QLocale(QLocale::German, QLocale::Germany),
                                   QLocale(QLocale::English, QLocale::UnitedStates),
                                   QLocale(QLocale::Swedish, QLocale::Sweden)};
  const QLocale locales[] = {QLocale(), orders[0], orders[1], orders[2]};
  QList<QDate> dates;
  QList<QTime> times;
  const auto readDate = [&](const QString &aText) {
    for (const QLocale &l : locales)
      if (const QDate d = QVDateTime::ReadShortDate(aText, l); d.isValid() && !dates.contains(d))
        dates << d;
  };
  const auto readTime = [&](const QString &aText) {
    QList<QTime> found;
    for (const QLocale &l : locales)
      found << l.toTime(aText, QVDateTime::LongTimeFormat(l));
    found << QTime::fromString(aText, QStringLiteral("HH:mm:ss"))
          << QTime::fromString(aText, QStringLiteral("HH:mm:ss.zzz"));
    for (const QTime &t : found)
      if (t.isValid() && !times.contains(t))
        times << t;
  };
  const QString text = aDesktop.trimmed();
  // A date alone is midnight; a date may hold blanks itself ("4 Mar 2026"),
  // so every blank is tried as the border.
  readDate(text);
  if (!dates.isEmpty())
    times << QTime(0, 0);
  for (qsizetype blank = text.indexOf(QLatin1Char(' ')); dates.isEmpty() && blank > 0;
       blank = text.indexOf(QLatin1Char(' '), blank + 1)) {
    readDate(text.left(blank));
    if (dates.isEmpty())
      continue;
    readTime(text.mid(blank + 1).trimmed());
    if (times.isEmpty())
      dates.clear();
  }
  if (dates.size() == 1 && times.size() == 1) {
    aValue = QVDateTime::FromQDateTime(QDateTime(dates.first(), times.first()));
    return true;
  }
  if (dates.isEmpty()) {
    aWhy = tr("The date \"%1\" does not read as a date and time.").arg(aDesktop);
    return false;
  }
  QStringList meanings;
  for (const QDate &d : dates)
    meanings << QLocale().toString(d, QLocale::LongFormat);
  for (qsizetype i = 1; i < times.size(); ++i)
    meanings << times.at(i).toString(QStringLiteral("HH:mm:ss"));
  aWhy = tr("The date \"%1\" reads as %2; the file does not say which, so the history is not imported.")
             .arg(aDesktop, meanings.join(tr(" or ")));
  return false;
}

TQVHistoryImportCounts TQVHistoryXmlImport::ImportHistoryFromXML(TQVDBDataFiller *aFiller, const QString &aPath,
                                                                 TQVImportProgress *aProgress)
{
  TQVHistoryImportCounts counts;
  QList<QList<TQVXmlHistory>> contacts;
  if (!ReadFile(aPath, contacts, counts.Error))
    return counts;
  if (!aFiller || !aFiller->DBConnection()) {
    counts.Error = tr("Error connect to database");
    return counts;
  }
  counts.Read = true;
  TQVADOConnection *con = aFiller->DBConnection();
  const TADOProviderType provider = con->ProviderType();
  const auto count = [con](const QString &aSQL, const QList<QVariant> &aValues) {
    TQVQuery q(con);
    q.SetSQL(aSQL);
    for (const QVariant &v : aValues)
      q.AddBindValue(v);
    if (!q.Open() || !q.First())
      return -1;
    return q.Field(0).AsInteger();
  };
  if (aProgress)
    aProgress->Start(100);
  for (int i = 0; i < contacts.size(); ++i) {
    if (aProgress) {
      aProgress->Step(int(i * 100 / contacts.size()), QString());
      if (aProgress->Cancelled())
        break;
    }
    const QList<TQVXmlHistory> &list = contacts.at(i);
    for (int j = 0; j < list.size(); ++j) {
      const TQVXmlHistory &h = list.at(j);
      bool ok = false;
      const int owner = h.OwnerDBKey.trimmed().toInt(&ok);
      if (!ok || owner <= 0) {
        ++counts.Refused;
        TQVImportLog().WriteLogEntry(QVRecords().CurrentDBName, tr("Line %1").arg(h.Line),
                                     tr("The contact key \"%1\" is no number.").arg(h.OwnerDBKey));
        continue;
      }
      if (count(QStringLiteral("SELECT COUNT(*) AS CNT FROM QV_NAME WHERE NA_KEY = ?"), {owner}) != 1) {
        // The rest of this contact's histories have no contact here either.
        counts.Missing += int(list.size() - j);
        break;
      }
      if (!TQVSecurity::GetModify(aFiller->ItemRights(QStringLiteral("QV_NAME"), owner))) {
        ++counts.Refused;
        continue;
      }
      TDateTime date = 0, stamp = 0;
      QString why;
      if (!ReadMoment(h.DateISO, h.Date, date, why) ||
          ((!h.TimeStamp.isEmpty() || !h.TimeStampISO.isEmpty()) && !ReadMoment(h.TimeStampISO, h.TimeStamp, stamp, why))) {
        ++counts.Failed;
        const QString entry = tr("Line %1, \"%2\"").arg(h.Line).arg(h.Subject);
        counts.FailedEntries << entry + QStringLiteral(": ") + why;
        TQVImportLog().WriteLogEntry(QVRecords().CurrentDBName, entry, why);
        continue;
      }
      const QString from = SQLDateTimeLiteral(provider, QVDateTime::WholeSeconds(date));
      const QString to = SQLDateTimeLiteral(provider, QVDateTime::WholeSeconds(date) + 1.0 / 86400.0);
      if (count(QStringLiteral("SELECT COUNT(*) AS CNT FROM QV_HISTORY WHERE HI_NA_KEY = ? AND HI_CONTROL = ? AND "
                               "HI_DATE >= %1 AND HI_DATE <= %2")
                    .arg(from, to),
                {owner, h.GuidKey}) != 0) {
        ++counts.Present;
        continue;
      }
      TQVHistory entry;
      entry.SetOwnerDBKey(owner);
      entry.SetGuidKey(h.GuidKey);
      entry.SetStoredHistType(h.Type.toInt());
      entry.SetDate(date);
      entry.SetUseHistDate(true);
      entry.SetSubject(h.Subject);
      entry.SetCreator(h.Creator);
      entry.SetMsgInfo(h.MsgInfo);
      entry.SetModified(true);
      entry.HistNote()->SetNote(h.Note);
      entry.HistNote()->SetNoteRO(h.RO.toInt());
      if (!h.Control.isEmpty())
        entry.HistNote()->SetGuidKey(h.Control);
      entry.HistNote()->SetModified(true);
      if (aFiller->SaveItem(&entry)) {
        ++counts.Added;
      } else {
        ++counts.Failed;
        TQVImportLog().WriteLogEntry(QVRecords().CurrentDBName, tr("Line %1").arg(h.Line), entry.ExecError());
      }
    }
  }
  if (aProgress) {
    aProgress->Step(100, QString());
    aProgress->Finish();
  }
  return counts;
}
