/*
 * Turns a mail item into text and back, as iCalendar through libical or as MIME through GMime.
 * KindOfClass picks the form from the item's class, ToText writes it, and FromText reads the form
 * its caller names. What the standard fields cannot hold goes into X-QV headers or properties,
 * free text among it mostly in Base64, and the readers refuse a text that lacks the item class
 * kept there. Limits on size and structure are checked around the parsing, before the item is
 * filled. The two vCard functions stand apart and use neither library.
 */
#include "QVMailItem.h"

#include "QVLineBreaks.h"
#include "QVReaderLimits.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QUuid>

#include <gmime/gmime.h>
#include <libical/ical.h>

#include <mutex>

namespace {

const char *const kClassHeader = "X-QV-Class";
// The field's key follows the prefix and becomes part of the header's name, so a key may hold only
// what a header name may.
const char *const kFieldPrefix = "X-QV-Field-";
const char *const kRtfHeader = "X-QV-Rtf";
const char *const kPropsHeader = "X-QV-Properties";
// In capitals because readICal upper-cases each property name before it compares the start with
// this text.
const char *const kICalFieldPrefix = "X-QV-FIELD-";
// Recipients and the "from" text exactly as the item names them: a
// mailbox login or an outside address with its prefix is no RFC 5322
// address, so the standard headers carry only what they can.
const char *const kRecipientsHeader = "X-QV-Recipients";
const char *const kFromHeader = "X-QV-From";

// Writes each recipient as type:address:name, for example "0:YW5u:" for type 0, address "ann" and
// no name. Base64 holds neither colon nor comma, so any address or name passes through the
// separators. Blind copies are left out here under the same flag as in the Bcc header; this header
// would otherwise give them away.
QByteArray recipientsText(const TQVMailItem &aItem, bool aWithBlindCopies)
{
  QStringList lines;
  for (const TQVMailRecipient &r : aItem.Recipients)
    if (r.TargetType != mttBCC || aWithBlindCopies)
      lines << QStringLiteral("%1:%2:%3")
                   .arg(int(r.TargetType))
                   .arg(QString::fromLatin1(r.Address.toUtf8().toBase64()),
                        QString::fromLatin1(r.DisplayName.toUtf8().toBase64()));
  return lines.join(QLatin1String(", ")).toLatin1();
}

QList<TQVMailRecipient> recipientsFrom(const QString &aText)
{
  QList<TQVMailRecipient> result;
  // Every item read carries the header: the pattern is compiled once.
  static const QRegularExpression blanks(QStringLiteral("\\s"));
  QString text = aText;
  // A long header may come back folded over several lines. Neither Base64 nor the numbers hold
  // blanks, so all of them can go before the split.
  text.remove(blanks);
  for (const QString &line : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QStringList f = line.split(QLatin1Char(':'));
    if (f.size() != 3)
      continue;
    TQVMailRecipient r;
    // The number comes from outside text and must stay within the enumeration: 7 becomes 2, and a
    // text that is no number becomes 0.
    r.TargetType = TQVMailTargetType(qBound(0, f.at(0).toInt(), 2));
    r.Address = QString::fromUtf8(QByteArray::fromBase64(f.at(1).toLatin1()));
    r.DisplayName = QString::fromUtf8(QByteArray::fromBase64(f.at(2).toLatin1()));
    r.Resolved = true;
    result << r;
  }
  return result;
}

void initGMime()
{
  static std::once_flag once;
  // GMime has to be started before its first use, and two threads may arrive here together.
  // mimeText and readMime both call this first.
  std::call_once(once, [] { g_mime_init(); });
}

// Times travel as floating local times ("20240102T030405") in both forms.
QString timeText(const QDateTime &aTime)
{
  // The clock reading is kept and the zone and milliseconds are not. An invalid time becomes an
  // empty text, which timeFromText turns back into an invalid time.
  return aTime.isValid() ? aTime.toString(QStringLiteral("yyyyMMdd'T'HHmmss")) : QString();
}

QDateTime timeFromText(const QString &aText)
{
  if (aText.isEmpty())
    return {};
  return QDateTime::fromString(aText, QStringLiteral("yyyyMMdd'T'HHmmss"));
}

QByteArray b64(const QString &aText)
{
  return aText.toUtf8().toBase64();
}

QString unb64(const char *aText)
{
  // GMime returns null for a header that is missing; it reads as an empty text here, so callers
  // pass the result of a header lookup straight in.
  return QString::fromUtf8(QByteArray::fromBase64(QByteArray(aText ? aText : "").trimmed()));
}

// The item properties that neither form has a field of its own for, as
// one "name=value" line list (values Base64).
QByteArray propertiesText(const TQVMailItem &aItem)
{
  // Free texts go in as Base64, so a semicolon in a place name cannot end its entry. Numbers and
  // times need no such cover.
  QStringList parts;
  parts << QStringLiteral("personal=%1").arg(aItem.Personal ? 1 : 0)
        << QStringLiteral("priority=%1").arg(aItem.Priority)
        << QStringLiteral("taskpriority=%1").arg(aItem.TaskPriority)
        << QStringLiteral("start=%1").arg(timeText(aItem.StartDate))
        << QStringLiteral("due=%1").arg(timeText(aItem.DueDate))
        << QStringLiteral("end=%1").arg(timeText(aItem.EndDate))
        << QStringLiteral("duration=%1").arg(aItem.DurationMinutes)
        << QStringLiteral("place=%1").arg(QString::fromLatin1(b64(aItem.Place)))
        << QStringLiteral("completed=%1").arg(aItem.Completed ? 1 : 0)
        << QStringLiteral("oncalendar=%1").arg(aItem.OnCalendar ? 1 : 0)
        << QStringLiteral("alarm=%1").arg(timeText(aItem.AlarmTime));
  // Phone messages only; other items leave them out.
  if (!aItem.CallerName.isEmpty() || !aItem.CallerCompany.isEmpty() || !aItem.PhoneNumber.isEmpty())
    parts << QStringLiteral("callername=%1").arg(QString::fromLatin1(b64(aItem.CallerName)))
          << QStringLiteral("callercompany=%1").arg(QString::fromLatin1(b64(aItem.CallerCompany)))
          << QStringLiteral("phonenumber=%1").arg(QString::fromLatin1(b64(aItem.PhoneNumber)));
  return parts.join(QLatin1Char(';')).toLatin1();
}

void readProperties(const QString &aText, TQVMailItem &aItem)
{
  for (const QString &part : aText.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    // Only the first "=" divides name from value, as Base64 may end in more of them: "place=QQ=="
    // gives "place" and "QQ==", which is "A". An unknown name is skipped, and a name missing from
    // the text leaves its field of aItem as it was.
    const int eq = part.indexOf(QLatin1Char('='));
    if (eq < 0)
      continue;
    const QString key = part.left(eq).trimmed();
    const QString value = part.mid(eq + 1).trimmed();
    if (key == QLatin1String("personal"))
      aItem.Personal = value == QLatin1String("1");
    else if (key == QLatin1String("priority"))
      aItem.Priority = value.toInt();
    else if (key == QLatin1String("taskpriority"))
      aItem.TaskPriority = value.toInt();
    else if (key == QLatin1String("start"))
      aItem.StartDate = timeFromText(value);
    else if (key == QLatin1String("due"))
      aItem.DueDate = timeFromText(value);
    else if (key == QLatin1String("end"))
      aItem.EndDate = timeFromText(value);
    else if (key == QLatin1String("duration"))
      aItem.DurationMinutes = value.toInt();
    else if (key == QLatin1String("place"))
      aItem.Place = unb64(value.toLatin1().constData());
    else if (key == QLatin1String("completed"))
      aItem.Completed = value == QLatin1String("1");
    else if (key == QLatin1String("oncalendar"))
      aItem.OnCalendar = value == QLatin1String("1");
    else if (key == QLatin1String("alarm"))
      aItem.AlarmTime = timeFromText(value);
    else if (key == QLatin1String("callername"))
      aItem.CallerName = unb64(value.toLatin1().constData());
    else if (key == QLatin1String("callercompany"))
      aItem.CallerCompany = unb64(value.toLatin1().constData());
    else if (key == QLatin1String("phonenumber"))
      aItem.PhoneNumber = unb64(value.toLatin1().constData());
  }
}

// --- MIME -------------------------------------------------------------------

// The body with each break (CR LF, CR, LF, or a word processor's vertical
// tab) written as aBreak: the message's line end, or CR LF as the program
// stores text.
QString mimeBody(const QString &aText, QStringView aBreak)
{
  QString text = aText;
  text.replace(QChar(0x0B), QLatin1Char('\n'));
  return QVWithLineBreaks(text, aBreak);
}

// The subject as typed: blanks or tabs at its ends would be dropped by
// every reader of a plain header, so such a subject travels as encoded
// words, whose text readers keep whole.
void setSubject(GMimeMessage *aMessage, const QString &aSubject)
{
  if (aSubject.trimmed() == aSubject) {
    g_mime_message_set_subject(aMessage, aSubject.toUtf8().constData(), "utf-8");
    return;
  }
  QStringList words;
  QByteArray chunk;
  const auto flush = [&] {
    if (!chunk.isEmpty())
      words << QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(chunk.toBase64()) + QStringLiteral("?=");
    chunk.clear();
  };
  // Whole characters per word, each word within the 75 characters a line
  // of them may take.
  for (qsizetype i = 0; i < aSubject.size(); ++i) {
    // A character outside the basic plane takes two QChars; turned into UTF-8 one at a time, each
    // half would be lost. The step at the loop's end then passes over the second half.
    const qsizetype n = aSubject.at(i).isHighSurrogate() && i + 1 < aSubject.size() ? 2 : 1;
    const QByteArray bytes = aSubject.mid(i, n).toUtf8();
    // 45 bytes make 60 Base64 characters, and the 12 of "=?UTF-8?B?" and "?=" bring the word to
    // 72. With 46 bytes it would be 64 and 12, 76 in all and one too many.
    if (chunk.size() + bytes.size() > 45)
      flush();
    chunk += bytes;
    i += n - 1;
  }
  flush();
  // Readers drop the blank between two neighbouring encoded words, so the pieces join without a
  // gap. The words are plain ASCII and need no charset.
  g_mime_object_set_header(GMIME_OBJECT(aMessage), "Subject", words.join(QLatin1Char(' ')).toLatin1().constData(),
                           nullptr);
}

QByteArray mimeText(const TQVMailItem &aItem, bool aWithBlindCopies)
{
  initGMime();
  // GMime objects are reference counted. A list, part or multipart takes its own reference to what
  // is added to it, so each object made here is released once it has been handed over, and the
  // message itself last, after its text was taken.
  GMimeMessage *message = g_mime_message_new(TRUE);
  GMimeObject *obj = GMIME_OBJECT(message);
  g_mime_message_add_mailbox(message, GMIME_ADDRESS_TYPE_FROM, aItem.FromText.toUtf8().constData(),
                             aItem.FromAddress.toUtf8().constData());
  // The addresses are gathered in lists of their own and handed over once
  // per kind: the message rewrites its header on every single addition,
  // which grows with the square of the recipients.
  InternetAddressList *byType[3] = {internet_address_list_new(), internet_address_list_new(),
                                    internet_address_list_new()};
  for (const TQVMailRecipient &r : aItem.Recipients) {
    if (r.TargetType == mttBCC && !aWithBlindCopies)
      continue;
    InternetAddress *a =
        internet_address_mailbox_new(r.DisplayName.toUtf8().constData(), r.Address.toUtf8().constData());
    internet_address_list_add(byType[qBound(0, int(r.TargetType), 2)], a);
    g_object_unref(a);
  }
  // The order has to match the numbers of TQVMailTargetType, since byType is indexed with them. An
  // empty list is not appended. Appending takes references to the addresses, so the lists can then
  // be released.
  const GMimeAddressType types[3] = {GMIME_ADDRESS_TYPE_TO, GMIME_ADDRESS_TYPE_CC, GMIME_ADDRESS_TYPE_BCC};
  for (int t = 0; t < 3; ++t) {
    if (internet_address_list_length(byType[t]) > 0)
      internet_address_list_append(g_mime_message_get_addresses(message, types[t]), byType[t]);
    g_object_unref(byType[t]);
  }
  setSubject(message, aItem.Subject);
  // Every message names itself; an item not stored yet gets an id no other
  // item has.
  const QString id = aItem.MessageId.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : aItem.MessageId;
  // Neither reader takes the id back from the text; whoever reads an item has to know its id from
  // elsewhere.
  g_mime_message_set_message_id(message, (id + QStringLiteral("@quorvane.invalid")).toUtf8().constData());
  g_mime_object_set_header(obj, kRecipientsHeader, recipientsText(aItem, aWithBlindCopies).constData(), nullptr);
  g_mime_object_set_header(obj, kFromHeader,
                           (b64(aItem.FromText) + ' ' + b64(aItem.FromAddress)).constData(), nullptr);
  if (aItem.CreationDate.isValid())
    g_mime_object_set_header(obj, "Date", aItem.CreationDate.toString(Qt::RFC2822Date).toUtf8().constData(), nullptr);
  g_mime_object_set_header(obj, kClassHeader, aItem.ClassName.toUtf8().constData(), "utf-8");
  g_mime_object_set_header(obj, kPropsHeader, propertiesText(aItem).constData(), nullptr);
  if (!aItem.Rtf.isEmpty())
    g_mime_object_set_header(obj, kRtfHeader, b64(aItem.Rtf).constData(), nullptr);
  // Values go in as Base64, so line breaks and characters outside ASCII cannot disturb the header
  // block.
  for (auto it = aItem.Fields.cbegin(); it != aItem.Fields.cend(); ++it)
    g_mime_object_set_header(obj, (QByteArray(kFieldPrefix) + it.key().toUtf8()).constData(), b64(it.value()).constData(),
                             nullptr);

  GMimeTextPart *text = g_mime_text_part_new_with_subtype("plain");
  // The body goes in as UTF-8 bytes under that name: letting the library
  // pick the "best" charset would relabel it.
  // Every break of the text, whichever program typed it, is one CR LF, the
  // line end of MIME text. In base64 the text arrives as it went: quoted-
  // printable sends a lone CR as "=0D", and its readers give the body a
  // line end it never had.
  const QString body = mimeBody(aItem.PlainText, u"\r\n");
  const QByteArray bodyBytes = body.toUtf8();
  GMimeStream *bodyStream = g_mime_stream_mem_new_with_buffer(bodyBytes.constData(), size_t(bodyBytes.size()));
  // The encoding named here describes the bytes in the stream, which are not encoded yet. The
  // Base64 set on the part further down is what the writer applies.
  GMimeDataWrapper *bodyContent = g_mime_data_wrapper_new_with_stream(bodyStream, GMIME_CONTENT_ENCODING_DEFAULT);
  g_mime_part_set_content(GMIME_PART(text), bodyContent);
  g_object_unref(bodyContent);
  g_object_unref(bodyStream);
  g_mime_text_part_set_charset(text, "utf-8");
  // Transfer encodings may end the body with a line break of their own.
  g_mime_object_set_header(obj, "X-QV-Text-Length", QByteArray::number(body.size()).constData(), nullptr);
  g_mime_part_set_content_encoding(GMIME_PART(text), GMIME_CONTENT_ENCODING_BASE64);
  if (aItem.Attachments.isEmpty()) {
    g_mime_message_set_mime_part(message, GMIME_OBJECT(text));
  } else {
    GMimeMultipart *mixed = g_mime_multipart_new_with_subtype("mixed");
    // The text has to come before the attachments: readMime takes the first text part without a
    // file name as the body.
    g_mime_multipart_add(mixed, GMIME_OBJECT(text));
    for (const TQVMailAttachment &a : aItem.Attachments) {
      // One general type for every attachment, even a text file, so that none can be read back as
      // the body.
      GMimePart *part = g_mime_part_new_with_type("application", "octet-stream");
      g_mime_part_set_filename(part, a.FileName.toUtf8().constData());
      if (!a.DisplayName.isEmpty())
        g_mime_object_set_header(GMIME_OBJECT(part), "Content-Description", a.DisplayName.toUtf8().constData(),
                                 "utf-8");
      GMimeStream *stream = g_mime_stream_mem_new_with_buffer(a.Data.constData(), size_t(a.Data.size()));
      GMimeDataWrapper *content = g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT);
      g_mime_part_set_content(part, content);
      g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
      g_object_unref(content);
      g_object_unref(stream);
      g_mime_multipart_add(mixed, GMIME_OBJECT(part));
      g_object_unref(part);
    }
    g_mime_message_set_mime_part(message, GMIME_OBJECT(mixed));
    g_object_unref(mixed);
  }
  g_object_unref(text);
  char *out = g_mime_object_to_string(obj, nullptr);
  QByteArray result(out);
  g_free(out);
  g_object_unref(message);
  return result;
}

void readAddresses(GMimeMessage *aMessage, GMimeAddressType aType, TQVMailTargetType aTarget, TQVMailItem &aItem)
{
  InternetAddressList *list = g_mime_message_get_addresses(aMessage, aType);
  const int n = list ? internet_address_list_length(list) : 0;
  for (int i = 0; i < n; ++i) {
    InternetAddress *a = internet_address_list_get_address(list, i);
    TQVMailRecipient r;
    // Only messages without the X-QV-Recipients header come through here. An address that is no
    // mailbox, such as a group, keeps its name and has an empty address.
    r.DisplayName = QString::fromUtf8(internet_address_get_name(a));
    if (INTERNET_ADDRESS_IS_MAILBOX(a))
      r.Address = QString::fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a)));
    r.TargetType = aTarget;
    r.Resolved = true;
    aItem.Recipients << r;
  }
}

QByteArray partBytes(GMimePart *aPart)
{
  GMimeDataWrapper *content = g_mime_part_get_content(aPart);
  if (!content)
    return {};
  GMimeStream *out = g_mime_stream_mem_new();
  g_mime_data_wrapper_write_to_stream(content, out);
  GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out));
  // The byte array belongs to the memory stream, so the bytes are copied before the stream is
  // released.
  QByteArray result(reinterpret_cast<const char *>(bytes->data), int(bytes->len));
  g_object_unref(out);
  return result;
}

// How deep the parts of a parsed message nest, walked without recursion.
int mimeDepth(GMimeObject *aRoot)
{
  // The root counts as level 1. A multipart holding an attached message with a plain body gives 3:
  // the multipart, the message part and the inner body. Parts still to be visited wait in a list,
  // so deep nesting costs memory from the heap and not stack.
  int deepest = 0;
  QList<std::pair<GMimeObject *, int>> open{{aRoot, 1}};
  while (!open.isEmpty()) {
    const auto [object, depth] = open.takeLast();
    deepest = std::max(deepest, depth);
    if (GMIME_IS_MULTIPART(object)) {
      GMimeMultipart *mp = GMIME_MULTIPART(object);
      for (int i = 0; i < g_mime_multipart_get_count(mp); ++i)
        open.append({g_mime_multipart_get_part(mp, i), depth + 1});
    } else if (GMIME_IS_MESSAGE_PART(object)) {
      GMimeMessage *inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
      if (inner && g_mime_message_get_mime_part(inner))
        open.append({g_mime_message_get_mime_part(inner), depth + 1});
    }
  }
  return deepest;
}

// Every part but the first of a message begins on a line that begins
// with "--": their count bounds the parts the parser would build, before
// it builds any.
qint64 partLines(const QByteArray &aText)
{
  // The count is an upper bound and not the exact number: closing boundaries and a signature's "--
  // " line count too. Two parts under boundary "b" give 3, for two times "--b" and one "--b--".
  // The first line has no line feed before it and is tested on its own.
  qint64 lines = aText.startsWith("--") ? 1 : 0;
  for (qsizetype at = aText.indexOf("\n--"); at >= 0; at = aText.indexOf("\n--", at + 3))
    ++lines;
  return lines;
}

bool checkMimeSize(const QByteArray &aText, QString &aError)
{
  const qint64 maxSize = QVReaderLimits::MailMessage.Value();
  if (aText.size() > maxSize) {
    aError = TQVMailItemText::tr("The message is refused: it is larger than %1 MB; %2.")
                 .arg(maxSize / (1024 * 1024))
                 .arg(QVReaderLimits::MailMessage.RaiseText());
    return false;
  }
  const qint64 maxParts = QVReaderLimits::MailParts.Value();
  if (partLines(aText) > maxParts) {
    aError = TQVMailItemText::tr("The message is refused: it holds more than %1 parts (or lines that begin as a part "
                        "does); %2.")
                 .arg(maxParts)
                 .arg(QVReaderLimits::MailParts.RaiseText());
    return false;
  }
  return true;
}

bool readMime(const QByteArray &aText, TQVMailItem &aItem, QString &aError)
{
  // The order matters: size and part count are checked on the raw bytes before GMime builds
  // anything, while the depth can only be measured on the parsed message. aItem is first written
  // after the class header was found, so every failure leaves it unchanged. Each failure after the
  // parse has to release the message.
  initGMime();
  if (!checkMimeSize(aText, aError))
    return false;
  // A message needs a header block ended by a blank line; without one the
  // parser would take any text for an empty message.
  if (!aText.contains("\n\n") && !aText.contains("\r\n\r\n")) {
    aError = QStringLiteral("The item is not a MIME message: it has no header block.");
    return false;
  }
  GMimeStream *stream = g_mime_stream_mem_new_with_buffer(aText.constData(), size_t(aText.size()));
  GMimeParser *parser = g_mime_parser_new_with_stream(stream);
  GMimeMessage *message = g_mime_parser_construct_message(parser, nullptr);
  // The message keeps its own references to what it needs of the stream, so both can go at once.
  g_object_unref(parser);
  g_object_unref(stream);
  if (!message) {
    aError = QStringLiteral("The item is not a MIME message.");
    return false;
  }
  const qint64 maxDepth = QVReaderLimits::MailDepth.Value();
  if (GMimeObject *body = g_mime_message_get_mime_part(message); body && mimeDepth(body) > maxDepth) {
    g_object_unref(message);
    aError = TQVMailItemText::tr("The message is refused: its parts nest deeper than %1 levels; %2.")
                 .arg(maxDepth)
                 .arg(QVReaderLimits::MailDepth.RaiseText());
    return false;
  }
  GMimeObject *obj = GMIME_OBJECT(message);
  const char *cls = g_mime_object_get_header(obj, kClassHeader);
  // This header marks a message as an item's text; valid MIME from another source is refused
  // without it, as there is no class to give the item.
  if (!cls) {
    g_object_unref(message);
    aError = QStringLiteral("The MIME message carries no item class.");
    return false;
  }
  aItem.ClassName = QString::fromUtf8(cls).trimmed();
  aItem.Subject = QString::fromUtf8(g_mime_message_get_subject(message));
  InternetAddressList *from = g_mime_message_get_from(message);
  if (from && internet_address_list_length(from) > 0) {
    InternetAddress *a = internet_address_list_get_address(from, 0);
    aItem.FromText = QString::fromUtf8(internet_address_get_name(a));
    if (INTERNET_ADDRESS_IS_MAILBOX(a))
      aItem.FromAddress = QString::fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a)));
  }
  aItem.Recipients.clear();
  // This header gives back addresses as the item had them, so it wins over To, Cc and Bcc, which
  // are read only in its absence.
  if (const char *own = g_mime_object_get_header(obj, kRecipientsHeader)) {
    aItem.Recipients = recipientsFrom(QString::fromLatin1(own));
  } else {
    readAddresses(message, GMIME_ADDRESS_TYPE_TO, mttTo, aItem);
    readAddresses(message, GMIME_ADDRESS_TYPE_CC, mttCC, aItem);
    readAddresses(message, GMIME_ADDRESS_TYPE_BCC, mttBCC, aItem);
  }
  if (const char *own = g_mime_object_get_header(obj, kFromHeader)) {
    const QList<QByteArray> parts = QByteArray(own).trimmed().split(' ');
    aItem.FromText = unb64(parts.value(0).constData());
    aItem.FromAddress = unb64(parts.value(1).constData());
  }
  readProperties(QString::fromLatin1(g_mime_object_get_header(obj, kPropsHeader)), aItem);
  aItem.Rtf = unb64(g_mime_object_get_header(obj, kRtfHeader));
  aItem.Fields.clear();
  GMimeHeaderList *headers = g_mime_object_get_header_list(obj);
  const int count = g_mime_header_list_get_count(headers);
  // Header names do not depend on case, so both sides are compared in capitals.
  // "X-QV-Field-Ol-Size" gives the key "OL-SIZE", which is why keys have to be stored in capitals
  // to be found again after reading.
  const QByteArray prefix = QByteArray(kFieldPrefix).toUpper();
  for (int i = 0; i < count; ++i) {
    GMimeHeader *h = g_mime_header_list_get_header_at(headers, i);
    const QByteArray name = QByteArray(g_mime_header_get_name(h));
    if (name.toUpper().startsWith(prefix))
      aItem.Fields.insert(QString::fromUtf8(name.mid(prefix.size())).toUpper(), unb64(g_mime_header_get_value(h)));
  }
  aItem.PlainText.clear();
  aItem.Attachments.clear();
  GMimeObject *body = g_mime_message_get_mime_part(message);
  QList<GMimeObject *> parts;
  // Only the top level is taken apart. A nested multipart or an attached message is neither a text
  // part nor a GMimePart, so the loop below passes over it.
  if (body && GMIME_IS_MULTIPART(body)) {
    GMimeMultipart *mp = GMIME_MULTIPART(body);
    for (int i = 0; i < g_mime_multipart_get_count(mp); ++i)
      parts << g_mime_multipart_get_part(mp, i);
  } else if (body) {
    parts << body;
  }
  bool haveText = false;
  for (GMimeObject *p : parts) {
    // Text parts are GMimeParts too: a second one, or one with a file name, falls through to the
    // next branch and becomes an attachment.
    if (GMIME_IS_TEXT_PART(p) && !haveText && !g_mime_part_get_filename(GMIME_PART(p))) {
      char *t = g_mime_text_part_get_text(GMIME_TEXT_PART(p));
      aItem.PlainText = QString::fromUtf8(t);
      g_free(t);
      bool ok = false;
      const int length = QByteArray(g_mime_object_get_header(obj, "X-QV-Text-Length")).trimmed().toInt(&ok);
      // Cuts off a line break the transfer added: length 2 and a decoded "Hi\r\n" leave "Hi". If
      // anything but blanks follows the recorded length, the body was changed on the way and is
      // kept whole. The cut has to come before the breaks are converted, which could change the
      // count.
      if (ok && length >= 0 && length < aItem.PlainText.size() && aItem.PlainText.mid(length).trimmed().isEmpty())
        aItem.PlainText.truncate(length);
      aItem.PlainText = mimeBody(aItem.PlainText, u"\r\n");
      haveText = true;
    } else if (GMIME_IS_PART(p)) {
      TQVMailAttachment a;
      a.FileName = QString::fromUtf8(g_mime_part_get_filename(GMIME_PART(p)));
      a.DisplayName = QString::fromUtf8(g_mime_object_get_header(p, "Content-Description"));
      if (a.DisplayName.isEmpty())
        a.DisplayName = a.FileName;
      a.Data = partBytes(GMIME_PART(p));
      aItem.Attachments << a;
    }
  }
  // The parts in the list are borrowed from the message, so it is released only after the loop has
  // copied their contents.
  g_object_unref(message);
  return true;
}

// --- iCalendar --------------------------------------------------------------

icalcomponent_kind componentOfClass(const QString &aClass)
{
  // Called for classes that KindOfClass gives to iCalendar; what is neither appointment nor note
  // is written as a task. "IPM.STICKYNOTE" does not contain ".NOTE" and therefore has a test of
  // its own. A class added to KindOfClass needs its place here too.
  const QString up = aClass.toUpper();
  if (up.contains(QLatin1String(".APPOINTMENT")) || up.startsWith(QLatin1String("IPM.APPOINTMENT")))
    return ICAL_VEVENT_COMPONENT;
  if (up.contains(QLatin1String(".NOTE")) || up.startsWith(QLatin1String("IPM.STICKYNOTE")))
    return ICAL_VJOURNAL_COMPONENT;
  return ICAL_VTODO_COMPONENT;
}

icaltimetype icalTime(const QDateTime &aTime)
{
  // The text form has no zone or "Z", so libical makes a floating time of it, with the same clock
  // reading wherever it is opened.
  return icaltime_from_string(timeText(aTime).toLatin1().constData());
}

QDateTime fromIcalTime(icaltimetype aTime)
{
  if (icaltime_is_null_time(aTime))
    return {};
  // The figures are taken as local time; a zone given with the value is not applied.
  return QDateTime(QDate(aTime.year, aTime.month, aTime.day), QTime(aTime.hour, aTime.minute, aTime.second));
}

void addX(icalcomponent *aComp, const QByteArray &aName, const QByteArray &aValue)
{
  icalproperty *p = icalproperty_new_x(aValue.constData());
  icalproperty_set_x_name(p, aName.constData());
  // The component owns the property from here on and frees it with itself.
  icalcomponent_add_property(aComp, p);
}

// The texts a calendar reader shows, each also carried exactly: the
// format's own text values lose the blanks at their ends and tell no CR LF
// from LF.
const std::pair<const char *, QString TQVMailItem::*> kExactTexts[] = {
    {"X-QV-SUMMARY", &TQVMailItem::Subject},
    {"X-QV-DESCRIPTION", &TQVMailItem::PlainText},
    {"X-QV-LOCATION", &TQVMailItem::Place},
};

// What the format keeps of a text: one kind of line break (a lone CR it
// drops), and no blanks or tabs at either end.
// A TEXT value holds no control character but the tab and the (escaped)
// line feed: a vertical tab is a line break, the others are left out (the
// exact copy keeps them).
QString calendarChars(const QString &aText)
{
  // Breaks are unified before control characters go. The other way round, the lone CR in "a\rb"
  // would be removed and the two lines would run together.
  QString text = QVWithLineBreaks(aText, u"\n");
  text.replace(QChar(0x0B), QLatin1Char('\n'));
  text.removeIf([](QChar c) { return (c.unicode() < 0x20 && c != u'\t' && c != u'\n') || c.unicode() == 0x7F; });
  return text;
}

QString calendarShape(const QString &aText)
{
  // The form in which two texts count as equal, used on both sides. icalText adds an exact copy
  // where a text differs from its own shape, and readICal compares shapes to see whether the
  // visible text was edited since. Both have to use the same rule, or an unedited text would look
  // changed and lose its exact copy.
  return calendarChars(aText).trimmed();
}

QByteArray calendarText(const QString &aText)
{
  return calendarChars(aText).toUtf8();
}

QByteArray icalText(const TQVMailItem &aItem, bool aWithBlindCopies)
{
  // Each property belongs to the component it is added to, and the component to the calendar, so
  // the one free at the end releases them all. Attachments are not written in this form.
  icalcomponent *cal = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
  icalcomponent_add_property(cal, icalproperty_new_version("2.0"));
  icalcomponent_add_property(cal, icalproperty_new_prodid("-//Quorvane//Post Office//EN"));
  const icalcomponent_kind kind = componentOfClass(aItem.ClassName);
  icalcomponent *c = icalcomponent_new(kind);
  // Both are required of every entry: an item not stored yet has no id of
  // its own and no creation time, and gets ones no other item has.
  const QString uid = aItem.MessageId.isEmpty()
                          ? QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral("@quorvane.invalid")
                          : aItem.MessageId;
  icalcomponent_add_property(c, icalproperty_new_uid(uid.toUtf8().constData()));
  icalcomponent_add_property(
      c, icalproperty_new_dtstamp(icalTime(aItem.CreationDate.isValid() ? aItem.CreationDate
                                                                        : QDateTime::currentDateTime())));
  // libical refuses empty text properties on reading (blanks alone are
  // empty to it): leave them out, the exact copies below carry them.
  if (!calendarShape(aItem.Subject).isEmpty())
    icalcomponent_add_property(c, icalproperty_new_summary(calendarText(aItem.Subject).constData()));
  if (!calendarShape(aItem.PlainText).isEmpty())
    icalcomponent_add_property(c, icalproperty_new_description(calendarText(aItem.PlainText).constData()));
  if (aItem.StartDate.isValid())
    icalcomponent_add_property(c, icalproperty_new_dtstart(icalTime(aItem.StartDate)));
  if (kind == ICAL_VTODO_COMPONENT && aItem.DueDate.isValid())
    icalcomponent_add_property(c, icalproperty_new_due(icalTime(aItem.DueDate)));
  if (kind == ICAL_VEVENT_COMPONENT && aItem.EndDate.isValid())
    icalcomponent_add_property(c, icalproperty_new_dtend(icalTime(aItem.EndDate)));
  if (!calendarShape(aItem.Place).isEmpty())
    icalcomponent_add_property(c, icalproperty_new_location(calendarText(aItem.Place).constData()));
  // iCalendar allows 0 to 9 and reads 0 as undefined. A value outside 1 to 9, such as 12, travels
  // in X-QV-PROPERTIES alone and is kept on reading, because no PRIORITY is there to replace it.
  if (aItem.TaskPriority > 0 && aItem.TaskPriority <= 9)
    icalcomponent_add_property(c, icalproperty_new_priority(aItem.TaskPriority));
  if (kind == ICAL_VTODO_COMPONENT && aItem.Completed)
    icalcomponent_add_property(c, icalproperty_new_status(ICAL_STATUS_COMPLETED));
  // An organizer is an address; without one the entry names none, and the
  // sender's name travels on its own.
  if (!aItem.FromAddress.isEmpty()) {
    icalproperty *org =
        icalproperty_new_organizer((QStringLiteral("mailto:") + aItem.FromAddress).toUtf8().constData());
    if (!aItem.FromText.isEmpty())
      icalproperty_add_parameter(org, icalparameter_new_cn(aItem.FromText.toUtf8().constData()));
    icalcomponent_add_property(c, org);
  } else if (!aItem.FromText.isEmpty()) {
    addX(c, "X-QV-FROM-NAME", b64(aItem.FromText));
  }
  for (const TQVMailRecipient &r : aItem.Recipients) {
    if (r.TargetType == mttBCC && !aWithBlindCopies)
      continue;
    icalproperty *att = icalproperty_new_attendee((QStringLiteral("mailto:") + r.Address).toUtf8().constData());
    if (!r.DisplayName.isEmpty())
      icalproperty_add_parameter(att, icalparameter_new_cn(r.DisplayName.toUtf8().constData()));
    // The role carries the kind of recipient: required for To, optional for Cc, non-participant
    // for the rest. readICal maps them back, so the two have to change together.
    icalproperty_add_parameter(att, icalparameter_new_role(r.TargetType == mttTo   ? ICAL_ROLE_REQPARTICIPANT
                                                           : r.TargetType == mttCC ? ICAL_ROLE_OPTPARTICIPANT
                                                                                   : ICAL_ROLE_NONPARTICIPANT));
    // Only a given answer is written. Without the parameter the recipient reads back with the
    // answer it has by default.
    if (r.Answer != manNone)
      icalproperty_add_parameter(
          att, icalparameter_new_partstat(r.Answer == manAccepted ? ICAL_PARTSTAT_ACCEPTED : ICAL_PARTSTAT_DECLINED));
    icalcomponent_add_property(c, att);
  }
  addX(c, "X-QV-CLASS", aItem.ClassName.toUtf8());
  // "Call " differs from its shape "Call" and gets an exact copy in Base64; "Call" does not need
  // one.
  for (const auto &[name, field] : kExactTexts)
    if (calendarShape(aItem.*field) != aItem.*field)
      addX(c, name, b64(aItem.*field));
  addX(c, "X-QV-PROPERTIES", propertiesText(aItem));
  if (!aItem.Rtf.isEmpty())
    addX(c, "X-QV-RTF", b64(aItem.Rtf));
  for (auto it = aItem.Fields.cbegin(); it != aItem.Fields.cend(); ++it)
    addX(c, QByteArray(kICalFieldPrefix) + it.key().toUtf8(), b64(it.value()));
  icalcomponent_add_component(cal, c);
  // The "_r" call returns a string the caller owns, so it is freed here once copied.
  char *out = icalcomponent_as_ical_string_r(cal);
  QByteArray result(out);
  free(out);
  icalcomponent_free(cal);
  return result;
}

// Hands the parser the text a line at a time, as fgets would.
struct TICalSource
{
  const char *At;
  const char *End;
};

char *icalLine(char *aOut, size_t aSize, void *aData)
{
  auto *source = static_cast<TICalSource *>(aData);
  // A buffer below 2 has no room for a character and the closing zero; it would give empty lines
  // without end. With size 4, "abcdef\n" comes out as "abc", "def" and "\n". At moves on with each
  // call, so the source has to live as long as the parser reads from it.
  if (source->At >= source->End || aSize < 2)
    return nullptr;
  size_t n = 0;
  while (source->At < source->End && n + 1 < aSize) {
    const char c = *source->At++;
    aOut[n++] = c;
    if (c == '\n')
      break;
  }
  aOut[n] = '\0';
  return aOut;
}

// The calendar text parsed a line at a time, every BEGIN and END counted
// against the limits before the parser takes the line: a few bytes a line
// can nest components deeper than the library's recursive cleanup holds,
// or make millions of them.
icalcomponent *parseICal(const QByteArray &aText, QString &aError)
{
  const qint64 maxSize = QVReaderLimits::CalendarEntry.Value();
  if (aText.size() > maxSize) {
    aError = TQVMailItemText::tr("The calendar entry is refused: it is larger than %1 MB; %2.")
                 .arg(maxSize / (1024 * 1024))
                 .arg(QVReaderLimits::CalendarEntry.RaiseText());
    return nullptr;
  }
  const qint64 maxComponents = QVReaderLimits::CalendarComponents.Value();
  const qint64 maxDepth = QVReaderLimits::CalendarDepth.Value();
  TICalSource source{aText.constData(), aText.constData() + aText.size()};
  icalparser *parser = icalparser_new();
  icalparser_set_gen_data(parser, &source);
  icalcomponent *root = nullptr;
  qint64 depth = 0, components = 0;
  // The parser joins folded lines, so each line seen here is a whole property. It is allocated for
  // the caller and has to be freed on each way out of the loop's body.
  for (char *line; (line = icalparser_get_line(parser, icalLine)) != nullptr;) {
    const QByteArray text(line);
    // The name ends at the first colon or semicolon, whichever comes first:
    // "DTSTART;VALUE=DATE:20240102" gives "DTSTART". Trimming and capitals make "begin:vtodo"
    // count as a BEGIN.
    const qsizetype nameEnd = text.indexOf(':') < 0 ? text.size() : text.indexOf(':');
    const qsizetype paramAt = text.indexOf(';');
    const QByteArray name = text.left(paramAt >= 0 && paramAt < nameEnd ? paramAt : nameEnd).trimmed().toUpper();
    if (name == "BEGIN") {
      ++depth;
      ++components;
    } else if (name == "END") {
      --depth;
    }
    // depth falls again with each END while components only grows. A calendar with two tasks side
    // by side reaches depth 2 and 3 components. Freeing the parser also frees what is still open
    // in it; finished components are in root.
    if (depth > maxDepth || components > maxComponents) {
      icalmemory_free_buffer(line);
      icalparser_free(parser);
      if (root)
        icalcomponent_free(root);
      aError = depth > maxDepth ? TQVMailItemText::tr("The calendar entry is refused: its components nest deeper than %1 "
                                             "levels; %2.")
                                      .arg(maxDepth)
                                      .arg(QVReaderLimits::CalendarDepth.RaiseText())
                                : TQVMailItemText::tr("The calendar entry is refused: it holds more than %1 components; %2.")
                                      .arg(maxComponents)
                                      .arg(QVReaderLimits::CalendarComponents.RaiseText());
      return nullptr;
    }
    icalcomponent *done = icalparser_add_line(parser, line);
    icalmemory_free_buffer(line);
    // The parser returns a component only when its outermost END has been read; until then it
    // keeps the unfinished tree itself.
    if (!done)
      continue;
    // Several calendars in one text stand together under one root, as
    // the library's own whole-text parse puts them.
    if (!root) {
      root = done;
    } else {
      // The first calendar is root on its own. The second puts both under a new XROOT, and from
      // the third on they are simply added to it.
      if (icalcomponent_isa(root) != ICAL_XROOT_COMPONENT) {
        icalcomponent *both = icalcomponent_new(ICAL_XROOT_COMPONENT);
        icalcomponent_add_component(both, root);
        root = both;
      }
      icalcomponent_add_component(root, done);
    }
  }
  icalparser_free(parser);
  return root;
}

bool readICal(const QByteArray &aText, TQVMailItem &aItem, QString &aError)
{
  // A null result has two meanings: a refusal, with its reason in aError, or text without any
  // component, with aError untouched. The test below tells them apart by the text, so aError has
  // to be empty on entry for the second message to appear.
  icalcomponent *cal = parseICal(aText, aError);
  if (!cal && !aError.isEmpty())
    return false;
  if (!cal) {
    aError = QStringLiteral("The item is not iCalendar text.");
    return false;
  }
  icalcomponent *c = nullptr;
  for (icalcomponent_kind k : {ICAL_VTODO_COMPONENT, ICAL_VEVENT_COMPONENT, ICAL_VJOURNAL_COMPONENT}) {
    // One entry is read: the first task, else the first appointment, else the first note. The
    // entry may also stand alone without a calendar around it, in which case it is the root
    // itself. It is borrowed from cal, which has to outlive it.
    c = icalcomponent_isa(cal) == k ? cal : icalcomponent_get_first_component(cal, k);
    if (c)
      break;
  }
  if (!c) {
    icalcomponent_free(cal);
    aError = QStringLiteral("The calendar text holds no task, appointment or note.");
    return false;
  }
  // The parser keeps what it could not read as error properties; a date
  // such as month 13 must not come back as some other day.
  for (icalproperty *p = icalcomponent_get_first_property(c, ICAL_XLICERROR_PROPERTY); p;
       p = icalcomponent_get_next_property(c, ICAL_XLICERROR_PROPERTY)) {
    // The message is built before the calendar is freed, since the text belongs to the property.
    aError = QStringLiteral("The calendar entry cannot be read: %1").arg(QString::fromUtf8(icalproperty_get_xlicerror(p)));
    icalcomponent_free(cal);
    return false;
  }
  auto checkedTime = [&](icalproperty_kind aKind, const char *aName, QDateTime &aOut) {
    icalproperty *p = icalcomponent_get_first_property(c, aKind);
    // A missing date is no error and leaves aOut invalid. One that is present has to satisfy both
    // Qt and libical: 30 February is refused here and not moved to March.
    if (!p)
      return true;
    const icaltimetype t = icalvalue_get_datetime(icalproperty_get_value(p));
    const QDateTime dt = fromIcalTime(t);
    if (!dt.isValid() || !icaltime_is_valid_time(t)) {
      aError = QStringLiteral("The calendar entry has an invalid %1.").arg(QLatin1String(aName));
      return false;
    }
    aOut = dt;
    return true;
  };
  QDateTime start, due, end;
  if (!checkedTime(ICAL_DTSTART_PROPERTY, "DTSTART", start) || !checkedTime(ICAL_DUE_PROPERTY, "DUE", due) ||
      !checkedTime(ICAL_DTEND_PROPERTY, "DTEND", end)) {
    icalcomponent_free(cal);
    return false;
  }
  // The dates were checked first so that a bad one leaves aItem untouched. A missing class is the
  // one failure after this point, and it returns with the item partly overwritten.
  aItem.Fields.clear();
  aItem.Recipients.clear();
  aItem.Attachments.clear();
  aItem.Rtf.clear();
  aItem.ClassName.clear();
  // Exact copies are only gathered in this pass. They can be judged once the visible texts are
  // read, and the properties may come in any order.
  QHash<QByteArray, QString> exact;
  QString fromName;
  for (icalproperty *p = icalcomponent_get_first_property(c, ICAL_X_PROPERTY); p;
       p = icalcomponent_get_next_property(c, ICAL_X_PROPERTY)) {
    const QByteArray name = QByteArray(icalproperty_get_x_name(p)).toUpper();
    const char *value = icalproperty_get_x(p);
    if (name == "X-QV-CLASS")
      aItem.ClassName = QString::fromUtf8(value);
    else if (name == "X-QV-PROPERTIES")
      readProperties(QString::fromLatin1(value), aItem);
    else if (name == "X-QV-RTF")
      aItem.Rtf = unb64(value);
    else if (name.startsWith(kICalFieldPrefix))
      aItem.Fields.insert(QString::fromUtf8(name.mid(int(strlen(kICalFieldPrefix)))), unb64(value));
    else if (name == "X-QV-FROM-NAME")
      fromName = unb64(value);
    else
      for (const auto &[exactName, field] : kExactTexts)
        if (name == exactName)
          exact.insert(name, unb64(value));
  }
  if (aItem.ClassName.isEmpty()) {
    icalcomponent_free(cal);
    aError = QStringLiteral("The calendar entry carries no item class.");
    return false;
  }
  // The standard properties win over the carried copies: another program
  // may have edited them.
  aItem.StartDate = start;
  aItem.DueDate = due;
  // A task or note is written without DTEND. Its end date comes from X-QV-PROPERTIES, and a
  // missing DTEND must not erase it.
  if (end.isValid())
    aItem.EndDate = end;
  aItem.Subject = QString::fromUtf8(icalcomponent_get_summary(c));
  aItem.PlainText = QString::fromUtf8(icalcomponent_get_description(c));
  aItem.Place = QString::fromUtf8(icalcomponent_get_location(c));
  // The exact copy unless another program changed the text meanwhile.
  for (const auto &[name, field] : kExactTexts) {
    const auto it = exact.constFind(QByteArray(name));
    // A subject of two blanks was written without SUMMARY; the empty subject read here and the
    // copy both have the shape "", so the blanks come back. If another program turned "Call " into
    // "Meet", the shapes "Call" and "Meet" differ and the new text stays.
    if (it != exact.cend() && calendarShape(*it) == calendarShape(aItem.*field))
      aItem.*field = *it;
  }
  // icalText writes this name only where there is no organizer. An organizer's CN, read further
  // down, replaces it.
  if (!fromName.isEmpty())
    aItem.FromText = fromName;
  if (icalproperty *p = icalcomponent_get_first_property(c, ICAL_PRIORITY_PROPERTY))
    aItem.TaskPriority = icalproperty_get_priority(p);
  if (icalproperty *p = icalcomponent_get_first_property(c, ICAL_STATUS_PROPERTY))
    aItem.Completed = icalproperty_get_status(p) == ICAL_STATUS_COMPLETED;
  if (icalproperty *p = icalcomponent_get_first_property(c, ICAL_ORGANIZER_PROPERTY)) {
    QString addr = QString::fromUtf8(icalproperty_get_organizer(p));
    if (addr.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
      addr = addr.mid(7);
    // Entries written before an organizer needed an address say "unknown".
    aItem.FromAddress = addr == QLatin1String("unknown") ? QString() : addr;
    if (icalparameter *cn = icalproperty_get_first_parameter(p, ICAL_CN_PARAMETER))
      aItem.FromText = QString::fromUtf8(icalparameter_get_cn(cn));
  }
  for (icalproperty *p = icalcomponent_get_first_property(c, ICAL_ATTENDEE_PROPERTY); p;
       p = icalcomponent_get_next_property(c, ICAL_ATTENDEE_PROPERTY)) {
    TQVMailRecipient r;
    r.Address = QString::fromUtf8(icalproperty_get_attendee(p));
    if (r.Address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
      r.Address = r.Address.mid(7);
    if (icalparameter *cn = icalproperty_get_first_parameter(p, ICAL_CN_PARAMETER))
      r.DisplayName = QString::fromUtf8(icalparameter_get_cn(cn));
    if (icalparameter *role = icalproperty_get_first_parameter(p, ICAL_ROLE_PARAMETER)) {
      const icalparameter_role v = icalparameter_get_role(role);
      // Roles icalText does not write, such as the chair, count as To.
      r.TargetType = v == ICAL_ROLE_OPTPARTICIPANT ? mttCC : v == ICAL_ROLE_NONPARTICIPANT ? mttBCC : mttTo;
    }
    if (icalparameter *state = icalproperty_get_first_parameter(p, ICAL_PARTSTAT_PARAMETER)) {
      const icalparameter_partstat v = icalparameter_get_partstat(state);
      // Other states, such as tentative or needs action, have no counterpart and read as no
      // answer.
      r.Answer = v == ICAL_PARTSTAT_ACCEPTED ? manAccepted : v == ICAL_PARTSTAT_DECLINED ? manDeclined : manNone;
    }
    r.Resolved = true;
    aItem.Recipients << r;
  }
  icalcomponent_free(cal);
  return true;
}

QString vcardEscape(QString aText)
{
  // The backslash has to go first, or the ones added for the other characters would be doubled:
  // "a,b" becomes "a\,b" and would turn into "a\\,b", which reads back as a backslash and a bare
  // comma.
  aText.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
  aText.replace(QLatin1Char(','), QLatin1String("\\,"));
  aText.replace(QLatin1Char(';'), QLatin1String("\\;"));
  aText.replace(QLatin1Char('\n'), QLatin1String("\\n"));
  return aText;
}

QString vcardUnescape(const QString &aText)
{
  // Undoes vcardEscape in one pass from the left, so an escaped backslash followed by "n" stays a
  // backslash and an "n". Replacing one sequence after another could take the pair for a line
  // break. A lone backslash at the very end is kept.
  QString out;
  for (int i = 0; i < aText.size(); ++i) {
    if (aText.at(i) == QLatin1Char('\\') && i + 1 < aText.size()) {
      const QChar n = aText.at(++i);
      out += (n == QLatin1Char('n') || n == QLatin1Char('N')) ? QChar(QLatin1Char('\n')) : n;
    } else {
      out += aText.at(i);
    }
  }
  return out;
}

} // namespace

TQVMailTextKind TQVMailItemText::KindOfClass(const QString &aClassName)
{
  // The parts are looked for anywhere in the name and in any case, so a longer class such as
  // "IPM.Task.Own" is still calendar text. "IPM.Contact" holds none of them and goes as MIME.
  const QString up = aClassName.toUpper();
  for (const char *k : {".TASK", ".APPOINTMENT", ".NOTE", "IPM.TASK", "IPM.APPOINTMENT", "IPM.STICKYNOTE"})
    if (up.contains(QLatin1String(k)))
      return mtkICalendar;
  return mtkMime;
}

QByteArray TQVMailItemText::ToText(const TQVMailItem &aItem, bool aWithBlindCopies)
{
  return KindOfClass(aItem.ClassName) == mtkICalendar ? icalText(aItem, aWithBlindCopies)
                                                       : mimeText(aItem, aWithBlindCopies);
}

bool TQVMailItemText::FromText(TQVMailTextKind aKind, const QByteArray &aText, TQVMailItem &aItem, QString &aError)
{
  // The kind has to be the one the text was written with. The class that would tell it is inside
  // the text and is known only after reading.
  return aKind == mtkICalendar ? readICal(aText, aItem, aError) : readMime(aText, aItem, aError);
}

QString TQVMailItemText::ToVCard(const QString &aDisplayName, const QString &aAddress, const QString &aEmailType)
{
  QStringList lines;
  // The display name is not divided into its parts: the whole of it goes into the first of N's
  // five fields, and ";;;;" leaves the other four empty.
  lines << QStringLiteral("BEGIN:VCARD") << QStringLiteral("VERSION:3.0")
        << QStringLiteral("FN:") + vcardEscape(aDisplayName) << QStringLiteral("N:") + vcardEscape(aDisplayName) + QStringLiteral(";;;;")
        << QStringLiteral("EMAIL;TYPE=INTERNET:") + vcardEscape(aAddress)
        << QStringLiteral("X-QV-EMAILTYPE:") + vcardEscape(aEmailType) << QStringLiteral("END:VCARD");
  return lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n");
}

bool TQVMailItemText::FromVCard(const QString &aText, QString &aDisplayName, QString &aAddress, QString &aEmailType)
{
  // Beginning with this line is all that is required: the result is true even if no known line
  // follows, and the values without a line keep what the caller put in them.
  if (!aText.startsWith(QLatin1String("BEGIN:VCARD"), Qt::CaseInsensitive))
    return false;
  for (const QString &raw : aText.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts)) {
    const int colon = raw.indexOf(QLatin1Char(':'));
    if (colon < 0)
      continue;
    // Parameters are cut off, so "EMAIL;TYPE=INTERNET" is taken as "EMAIL". Only the first colon
    // divides, and a value may hold more. Of several EMAIL lines the last one wins.
    const QString name = raw.left(colon).section(QLatin1Char(';'), 0, 0).toUpper();
    const QString value = vcardUnescape(raw.mid(colon + 1));
    if (name == QLatin1String("FN"))
      aDisplayName = value;
    else if (name == QLatin1String("EMAIL"))
      aAddress = value;
    else if (name == QLatin1String("X-QV-EMAILTYPE"))
      aEmailType = value;
  }
  return true;
}
