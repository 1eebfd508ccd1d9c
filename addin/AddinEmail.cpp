/*
 * Turns a mail item into the plain texts and numbers that the main program takes for filing.
 * FromItem reads the item into facts, and FromFacts cleans names and addresses, joins lists with
 * line breaks and formats the date. FromFacts touches neither the item nor the clock, so its
 * result follows from its arguments and the locale and time zone in use. ReadFrom goes the other
 * way and reads back the properties left on a filed item.
 */
#include "AddinEmail.h"

#include "QVDateTime.h"
#include "OLApi.h"

#include <QLocale>

namespace {

// The text after a leading aOpen up to the next aClose (or the end).
bool unwrap(QString &aText, QChar aOpen, QChar aClose)
{
  if (!aText.startsWith(aOpen))
    return false;
  // The search starts after the opening mark, because with quotes both marks are the same
  // character. For "Ann" in double quotes the end is at 4, so three characters from position 1 are
  // kept; text after the closing mark is dropped.
  const qsizetype end = aText.indexOf(aClose, 1);
  aText = end < 0 ? aText.mid(1) : aText.mid(1, end - 1);
  return true;
}

// Blanks around the number are allowed, so " 7 " gives 7; "7a" or an empty text gives the default.
int intProperty(const TOLApiItem &aItem, const QString &aName, int aDefault)
{
  if (!aItem.HasUserProperty(aName))
    return aDefault;
  bool ok = false;
  const int v = aItem.UserProperty(aName).trimmed().toInt(&ok);
  return ok ? v : aDefault;
}

} // namespace

QString QVCleanMailName(const QString &aName)
{
  QString name = aName;
  // Each round removes one layer, and brackets are tried only when no quote leads. A name in
  // single quotes inside double quotes loses the double ones here and the single ones in the next
  // round.
  if (!unwrap(name, QLatin1Char('"'), QLatin1Char('"')))
    unwrap(name, QLatin1Char('<'), QLatin1Char('>'));
  if (!unwrap(name, QLatin1Char('\''), QLatin1Char('\'')))
    unwrap(name, QLatin1Char('<'), QLatin1Char('>'));
  return name.trimmed();
}

QString QVCleanMailAddress(const QString &aAddress)
{
  // "Name" <address>: the address is what stands in the brackets, never
  // the quoted name before it.
  const qsizetype open = aAddress.indexOf(QLatin1Char('<'));
  const qsizetype close = open < 0 ? -1 : aAddress.indexOf(QLatin1Char('>'), open + 1);
  // At least one character must stand between the brackets. "<>" fails this test, as does a text
  // without brackets, where both positions are -1, and the quote handling below takes over.
  if (close > open + 1)
    return aAddress.mid(open + 1, close - open - 1).trimmed();
  QString address = aAddress.trimmed();
  unwrap(address, QLatin1Char('"'), QLatin1Char('"'));
  // Catches a quoted part that does not lead the text: x "abc" y gives abc.
  const qsizetype quote = address.indexOf(QLatin1Char('"'));
  if (quote >= 0) {
    const qsizetype end = address.indexOf(QLatin1Char('"'), quote + 1);
    address = end < 0 ? address.mid(quote + 1) : address.mid(quote + 1, end - quote - 1);
  }
  return address.trimmed();
}

QString QVAddinDateText(const QDateTime &aWhen)
{
  const QLocale locale;
  return QVDateTime::ShortDateText(aWhen.date(), locale) + QLatin1Char(' ') +
         locale.toString(aWhen.time(), QLocale::ShortFormat);
}

void TOLCustomMsgInfoRec::ReadFrom(const TOLApiItem &aItem)
{
  // An empty property counts as missing, so a value already in the field is kept.
  auto text = [&aItem](const QString &aName, QString &aField) {
    if (aItem.HasUserProperty(aName) && !aItem.UserProperty(aName).isEmpty())
      aField = aItem.UserProperty(aName);
  };
  text(QStringLiteral("QVDB"), QVDB);
  text(QStringLiteral("QVGUID"), QVGUID);
  Saved = aItem.HasUserProperty(QStringLiteral("VZQVHasBeenSaved")) &&
          aItem.UserProperty(QStringLiteral("VZQVHasBeenSaved")).trimmed() == QLatin1String("1");
  OpportunityKey = intProperty(aItem, QStringLiteral("OpportunityKey"), OpportunityKey);
  OpportunityEventKey = intProperty(aItem, QStringLiteral("OpportunityEventKey"), OpportunityEventKey);
}

TQVAddinMailFacts TQVAddinMailFacts::FromItem(const TOLApiItem &aItem)
{
  TQVAddinMailFacts f;
  const TQVMailItem &item = aItem.Item();
  // A receiver's name marks the item as incoming; otherwise the sender fields stay empty and
  // FromFacts lists only recipients.
  f.Received = !aItem.ReceivedByName().isEmpty();
  if (f.Received) {
    f.SenderName = aItem.SenderName();
    f.SenderAddress = aItem.SenderEmailAddress();
  }
  for (const TQVMailRecipient &r : item.Recipients)
    f.Recipients.append({r.DisplayName, r.Address});
  f.Subject = aItem.Subject();
  f.Body = aItem.Body();
  f.EntryID = aItem.EntryID();
  // A draft has not been sent: it has no send date yet.
  if (item.BoxType != mboxDraft && item.CreationDate.isValid())
    f.SentOn = item.CreationDate;
  for (const TQVMailAttachment &a : item.Attachments)
    f.Attachments.append(a.DisplayName.isEmpty() ? a.FileName : a.DisplayName);
  return f;
}

TQVAddinEmail TQVAddinEmail::FromFacts(const TQVAddinMailFacts &aFacts, const QDateTime &aNow)
{
  TQVAddinEmail e;
  QStringList names, addresses;
  e.Incoming = aFacts.Received ? 1 : 0;
  if (aFacts.Received) {
    const QString name = QVCleanMailName(aFacts.SenderName);
    const QString address = QVCleanMailAddress(aFacts.SenderAddress);
    names << (name.isEmpty() ? QStringLiteral("-") : name);
    addresses << (address.isEmpty() ? QStringLiteral("N/A") : address);
  }
  for (const auto &r : aFacts.Recipients) {
    names << QVCleanMailName(r.first);
    addresses << QVCleanMailAddress(r.second);
  }
  e.NameList = names.join(QLatin1Char('\n'));
  e.EmailList = addresses.join(QLatin1Char('\n'));
  e.Subject = aFacts.Subject;
  e.Body = aFacts.Body;
  e.EntryID = aFacts.EntryID;
  // Beyond 2500-12-31 stands for "not sent yet".
  static const QDateTime notSent(QDate(2500, 12, 31), QTime(23, 59, 59));
  const bool sent = aFacts.SentOn.isValid() && aFacts.SentOn <= notSent;
  // A sent date is converted to local time, while aNow is used as the caller gives it.
  e.SendDate = QVAddinDateText(sent ? aFacts.SentOn.toLocalTime() : aNow);
  e.AttachmentNameList = aFacts.Attachments.join(QLatin1Char('\n'));
  return e;
}
