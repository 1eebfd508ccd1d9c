#include "QVMailMessage.h"

#include "QVHtmlPictures.h"
#include "QVLineBreaks.h"
#include "QVReaderLimits.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gmime/gmime.h>

namespace {

void ensureGMime()
{
  static const bool once = [] {
    g_mime_init();
    return true;
  }();
  (void)once;
}

// Owns one GObject reference.
template <typename T> struct TGRef
{
  T *p = nullptr;
  explicit TGRef(T *a) : p(a) {}
  ~TGRef()
  {
    if (p)
      g_object_unref(p);
  }
  TGRef(const TGRef &) = delete;
  TGRef &operator=(const TGRef &) = delete;
};

GMimeObject *textPart(const char *aSubtype, const QString &aText)
{
  GMimeTextPart *part = g_mime_text_part_new_with_subtype(aSubtype);
  // Every break as LF, which the DOS newline format writes as CR LF: a
  // lone CR would reach the reader as a stray "=0D".
  // A vertical tab is a word processor's manual line break.
  const QByteArray text = QVWithLineBreaks(QString(aText).replace(QChar(0x0B), QLatin1Char('\n')), u"\n").toUtf8();
  // The text goes in as UTF-8 bytes as they are: setting it as text would
  // let the library pick ISO-8859-1 for any body that fits there.
  TGRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(text.constData(), size_t(text.size())));
  TGRef<GMimeDataWrapper> wrapper(g_mime_data_wrapper_new_with_stream(stream.p, GMIME_CONTENT_ENCODING_DEFAULT));
  g_mime_part_set_content(GMIME_PART(part), wrapper.p);
  g_mime_text_part_set_charset(part, "utf-8");
  // Quoted-printable keeps long HTML lines within the line limit of SMTP.
  g_mime_part_set_content_encoding(GMIME_PART(part), GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
  return GMIME_OBJECT(part);
}

// The HTML body with each picture it carries inside ("data:" addresses, as
// the editor writes them) taken out into a part of its own that the text
// refers to by "cid:", the form every mail reader shows: a
// multipart/related of the HTML and its pictures, or the HTML alone.
GMimeObject *htmlPart(const QString &aHtml, const QString &aDomain)
{
  QString html;
  qsizetype last = 0;
  QList<GMimeObject *> pictures;
  for (auto it = QVInlinePicture().globalMatch(aHtml); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    html += QStringView(aHtml).mid(last, m.capturedStart() - last);
    last = m.capturedEnd();
    const QByteArray bytes = QByteArray::fromBase64(m.captured(2).toLatin1());
    const QStringList type = m.captured(1).split(QLatin1Char('/'));
    char *id = g_mime_utils_generate_message_id(aDomain.toUtf8().constData());
    GMimePart *part = g_mime_part_new_with_type(type.value(0).toLatin1().constData(),
                                                type.value(1).toLatin1().constData());
    g_mime_object_set_content_id(GMIME_OBJECT(part), id);
    g_mime_object_set_disposition(GMIME_OBJECT(part), GMIME_DISPOSITION_INLINE);
    g_mime_part_set_filename(part, QStringLiteral("picture%1.%2")
                                       .arg(pictures.size() + 1)
                                       .arg(type.value(1).section(QLatin1Char('+'), 0, 0))
                                       .toLatin1()
                                       .constData());
    TGRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size())));
    TGRef<GMimeDataWrapper> wrapper(g_mime_data_wrapper_new_with_stream(stream.p, GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, wrapper.p);
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    html += QStringLiteral("src=\"cid:%1\"").arg(QString::fromLatin1(id));
    g_free(id);
    pictures << GMIME_OBJECT(part);
  }
  html += QStringView(aHtml).mid(last);
  GMimeObject *text = textPart("html", html);
  if (pictures.isEmpty())
    return text;
  GMimeMultipart *related = g_mime_multipart_new_with_subtype("related");
  g_mime_object_set_content_type_parameter(GMIME_OBJECT(related), "type", "text/html");
  g_mime_multipart_add(related, text);
  g_object_unref(text);
  for (GMimeObject *p : pictures) {
    g_mime_multipart_add(related, p);
    g_object_unref(p);
  }
  return GMIME_OBJECT(related);
}

GMimeObject *filePart(const QString &aPath, QString *aError)
{
  QFile file(aPath);
  if (!file.open(QIODevice::ReadOnly)) {
    if (aError)
      *aError = QVMail::tr("Unable to read the attachment \"%1\": %2").arg(aPath, file.errorString());
    return nullptr;
  }
  // An attachment larger than the largest message could not be read back.
  QByteArray data;
  QString refusal;
  if (!QVReadFileWithin(file, QVReaderLimits::MailMessage, data, refusal)) {
    if (aError)
      *aError = QVMail::tr("Unable to read the attachment \"%1\": %2").arg(aPath, refusal);
    return nullptr;
  }
  GMimePart *part = g_mime_part_new_with_type("application", "octet-stream");
  g_mime_part_set_filename(part, QFileInfo(aPath).fileName().toUtf8().constData());
  TGRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(data.constData(), size_t(data.size())));
  TGRef<GMimeDataWrapper> wrapper(g_mime_data_wrapper_new_with_stream(stream.p, GMIME_CONTENT_ENCODING_DEFAULT));
  g_mime_part_set_content(part, wrapper.p);
  g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
  return GMIME_OBJECT(part);
}

QString domainOf(const QString &aAddress)
{
  const int at = aAddress.lastIndexOf(QLatin1Char('@'));
  const QString domain = at >= 0 ? aAddress.mid(at + 1).trimmed() : QString();
  static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9.-]+$"));
  return valid.match(domain).hasMatch() ? domain : QStringLiteral("quorvane.invalid");
}

// Headers the mailer writes itself; a user's line may not replace them.
bool reservedHeader(const QString &aName)
{
  static const QStringList names = {QStringLiteral("from"),       QStringLiteral("to"),
                                    QStringLiteral("cc"),         QStringLiteral("bcc"),
                                    QStringLiteral("reply-to"),   QStringLiteral("subject"),
                                    QStringLiteral("date"),       QStringLiteral("message-id"),
                                    QStringLiteral("mime-version"), QStringLiteral("sender")};
  const QString lower = aName.toLower();
  return names.contains(lower) || lower.startsWith(QLatin1String("content-"));
}

} // namespace

QString QVMail::HeaderSafe(const QString &aValue)
{
  // A line break of any kind is one blank, as a header folds it.
  QString out = QVWithLineBreaks(aValue, u" ");
  for (QChar &c : out)
    if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
      c = QLatin1Char(' ');
  return out;
}

QString QVMail::SingleAddress(const QString &aText)
{
  // A line break anywhere, at the ends too, makes the text no address:
  // trimmed away it would send to an address the contact does not hold.
  const QString text = aText.trimmed();
  if (text.isEmpty() || aText != HeaderSafe(aText))
    return {};
  // A separator outside a quoted name makes a list, however it parses.
  static const QRegularExpression quoted(QStringLiteral("\"(?:[^\"\\\\]|\\\\.)*\""));
  const QString bare = QString(text).remove(quoted);
  if (bare.contains(QLatin1Char(',')) || bare.contains(QLatin1Char(';')))
    return {};
  ensureGMime();
  InternetAddressList *list = internet_address_list_parse(nullptr, text.toUtf8().constData());
  if (!list)
    return {};
  TGRef<InternetAddressList> hold(list);
  if (internet_address_list_length(list) != 1)
    return {};
  InternetAddress *ia = internet_address_list_get_address(list, 0);
  if (!INTERNET_ADDRESS_IS_MAILBOX(ia))
    return {};
  const QString addr = QString::fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(ia)));
  static const QRegularExpression shape(QStringLiteral("^[^@\\s<>,;\"]+@[^@\\s<>,;\"]+\\.[^@\\s<>,;\".]+$"));
  return shape.match(addr).hasMatch() ? addr : QString();
}

bool QVMail::CheckHeaderLine(const QString &aLine, QString &aName, QString &aValue, QString &aReason)
{
  const int colon = aLine.indexOf(QLatin1Char(':'));
  static const QRegularExpression fieldName(QStringLiteral("^[!-9;-~]+$"));
  const QString name = colon > 0 ? aLine.left(colon).trimmed() : QString();
  if (name.isEmpty() || !fieldName.match(name).hasMatch() || aLine.left(colon) != name) {
    aReason = tr("The header line \"%1\" is not of the form \"Name: value\" and was left out.").arg(aLine);
    return false;
  }
  if (reservedHeader(name)) {
    aReason = tr("The header line \"%1\" names a header the mailer writes itself and was left out.").arg(aLine);
    return false;
  }
  aName = name;
  aValue = HeaderSafe(aLine.mid(colon + 1)).trimmed();
  return true;
}

QByteArray QVMail::Build(const TQVMailMessage &aMessage, QString *aError)
{
  ensureGMime();
  TGRef<GMimeMessage> message(g_mime_message_new(TRUE));
  GMimeObject *root = GMIME_OBJECT(message.p);

  g_mime_message_add_mailbox(message.p, GMIME_ADDRESS_TYPE_FROM, HeaderSafe(aMessage.FromName).toUtf8().constData(),
                             HeaderSafe(aMessage.FromAddress).toUtf8().constData());
  if (!aMessage.ReplyTo.isEmpty())
    g_mime_message_add_mailbox(message.p, GMIME_ADDRESS_TYPE_REPLY_TO, nullptr,
                               HeaderSafe(aMessage.ReplyTo).toUtf8().constData());
  g_mime_message_add_mailbox(message.p, GMIME_ADDRESS_TYPE_TO, nullptr, HeaderSafe(aMessage.To).toUtf8().constData());
  g_mime_message_set_subject(message.p, HeaderSafe(aMessage.Subject).toUtf8().constData(), "utf-8");

  GDateTime *now = g_date_time_new_now_local();
  g_mime_message_set_date(message.p, now);
  g_date_time_unref(now);
  char *id = g_mime_utils_generate_message_id(domainOf(aMessage.FromAddress).toUtf8().constData());
  g_mime_message_set_message_id(message.p, id);
  g_free(id);

  g_mime_object_set_header(root, "X-Mailer", "Quorvane", nullptr);
  if (aMessage.ReturnReceipt && !aMessage.FromAddress.isEmpty())
    g_mime_object_set_header(root, "Disposition-Notification-To",
                             HeaderSafe(aMessage.FromAddress).toUtf8().constData(), nullptr);
  for (const QString &line : aMessage.Headers) {
    QString name, value, reason;
    if (CheckHeaderLine(line, name, value, reason))
      g_mime_object_append_header(root, name.toUtf8().constData(), value.toUtf8().constData(), "utf-8");
  }

  GMimeObject *body = nullptr;
  if (!aMessage.HTMLBody.isEmpty()) {
    GMimeMultipart *alternative = g_mime_multipart_new_with_subtype("alternative");
    // The editor's plain text marks each picture by an object character,
    // which a reader of the plain part would see as a box.
    GMimeObject *plain = textPart("plain", QString(aMessage.PlainBody).remove(QChar::ObjectReplacementCharacter));
    GMimeObject *html = htmlPart(aMessage.HTMLBody, domainOf(aMessage.FromAddress));
    g_mime_multipart_add(alternative, plain);
    g_mime_multipart_add(alternative, html);
    g_object_unref(plain);
    g_object_unref(html);
    GMimeMultipart *mixed = g_mime_multipart_new_with_subtype("mixed");
    g_mime_multipart_add(mixed, GMIME_OBJECT(alternative));
    g_object_unref(alternative);
    body = GMIME_OBJECT(mixed);
  } else if (!aMessage.Attachments.isEmpty()) {
    GMimeMultipart *mixed = g_mime_multipart_new_with_subtype("mixed");
    GMimeObject *plain = textPart("plain", aMessage.PlainBody);
    g_mime_multipart_add(mixed, plain);
    g_object_unref(plain);
    body = GMIME_OBJECT(mixed);
  } else {
    body = textPart("plain", aMessage.PlainBody);
  }
  TGRef<GMimeObject> bodyRef(body);
  for (const QString &path : aMessage.Attachments) {
    GMimeObject *part = filePart(path, aError);
    if (!part)
      return {};
    g_mime_multipart_add(GMIME_MULTIPART(body), part);
    g_object_unref(part);
  }
  g_mime_message_set_mime_part(message.p, body);

  TGRef<GMimeStream> out(g_mime_stream_mem_new());
  GMimeFormatOptions *options = g_mime_format_options_new();
  g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
  g_mime_object_write_to_stream(root, options, out.p);
  g_mime_format_options_free(options);
  GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.p));
  return QByteArray(reinterpret_cast<const char *>(bytes->data), int(bytes->len));
}
