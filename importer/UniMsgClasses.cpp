/*
 * Turns one in-memory message, held as "name=value" lines and a list of attachments, into a form
 * post, a mail or database rows, and fills it again from a multipart body or from those rows. The
 * Hexed flag of an attachment travels with its content and tells each path whether to encode,
 * decode or pass it on. The form post and the database carry hex text, while mail carries the
 * plain bytes. The sending methods report failure by their result and aError, the others by
 * raising EMsgBaseError. Loading clears the message first, whereas parsing a body adds to what is
 * there.
 */
#include "UniMsgClasses.h"

#include "QVDBAccess.h"
#include "QVLastIdentity.h"
#include "QVReaderLimits.h"
#include "UniMultiPart.h"

#include <QFile>
#include <QRegularExpression>

#include <curl/curl.h>
#include <memory>

const QString TMsgBase::DefaultDelimiter = QStringLiteral("--HXR_multipart_boundary");

namespace {

bool curlReady()
{
  // The static initializer runs curl_global_init once per process and keeps its result, so a
  // failed start is remembered and not tried again.
  static const bool once = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
  return once;
}

struct TCurlDeleter
{
  void operator()(CURL *aCurl) const { curl_easy_cleanup(aCurl); }
};
using TCurlPtr = std::unique_ptr<CURL, TCurlDeleter>;

struct TSlistDeleter
{
  void operator()(curl_slist *aList) const { curl_slist_free_all(aList); }
};
using TSlistPtr = std::unique_ptr<curl_slist, TSlistDeleter>;

// A new transfer handle; null with aError set when libcurl cannot start.
TCurlPtr newCurl(QString *aError, const QString &aWhat)
{
  // Without the global start no handle is asked for, and the null pointer leads to the error text
  // below.
  TCurlPtr curl(curlReady() ? curl_easy_init() : nullptr);
  if (!curl && aError)
    *aError = QStringLiteral("The %1 library could not be started.").arg(aWhat);
  return curl;
}

// Without a write callback libcurl prints the answer's body to standard output. The full byte
// count must be returned, because a smaller one makes libcurl abort the transfer.
size_t discard(char *, size_t aSize, size_t aCount, void *)
{
  return aSize * aCount;
}

void setError(QString *aError, const QString &aText)
{
  if (aError)
    *aError = aText;
}

// A header value never carries a line break, so no field can add headers.
QByteArray headerValue(const QString &aValue)
{
  QString v = aValue;
  // A whole run of breaks becomes one space: "Hi\r\nBcc: x" turns into "Hi Bcc: x" and stays a
  // single header.
  v.replace(QRegularExpression(QStringLiteral("[\\r\\n]+")), QStringLiteral(" "));
  return v.toUtf8();
}

// Returns the text between the next two double quotes after the key, or an empty string when the
// key or either quote is missing.
QString quotedAfter(const QByteArray &aHeader, const QByteArray &aKey)
{
  // "name=" must not match inside "filename=".
  qsizetype at = -1;
  // A match that follows a letter is passed over and the search goes on one byte later. In
  // filename="a"; name="b" the hit inside "filename=" follows an "e", so the second one is taken.
  for (qsizetype from = 0; (at = aHeader.indexOf(aKey, from)) >= 0; from = at + 1)
    if (at == 0 || !QChar::isLetter(uchar(aHeader.at(at - 1))))
      break;
  if (at < 0)
    return {};
  const qsizetype open = aHeader.indexOf('"', at + aKey.size());
  const qsizetype close = open < 0 ? -1 : aHeader.indexOf('"', open + 1);
  if (close < 0)
    return {};
  return QString::fromUtf8(aHeader.mid(open + 1, close - open - 1));
}

} // namespace

// Each entry pairs a field name, left of "=", with its database column, right of it. SaveToDB and
// LoadFromDB translate through this list, and its order is the column order of the insert.
TMsgBase::TMsgBase()
    : fContentReqStructure({QStringLiteral("MailFrom=MailFrom"), QStringLiteral("MailSubject=MailSubject"),
                            QStringLiteral("MailBody=MailBody"), QStringLiteral("MailTo=MailTo")}),
      fSectionDelimiter(DefaultDelimiter)
{
}

// The default constructor runs first, so the list of known fields exists and the mode is emIgnore
// while the body is parsed; unknown form fields therefore do not raise here.
TMsgBase::TMsgBase(const QByteArray &aHTTPContent, const QString &aSectionDelimiter) : TMsgBase()
{
  GetFromHTTPContent(aHTTPContent, aSectionDelimiter);
}

bool TMsgBase::isKnownField(const QString &aName) const
{
  for (const QString &line : fContentReqStructure)
    if (line.section(QLatin1Char('='), 0, 0) == aName)
      return true;
  return false;
}

// The first line with the name wins, so a field added twice keeps answering with its earlier
// value. Only the prefix is cut off: "MailSubject=a=b" gives "a=b". A missing field and an empty
// one look the same to the caller.
QString TMsgBase::getField(const QString &aName) const
{
  const QString prefix = aName + QLatin1Char('=');
  for (const QString &line : fFields)
    if (line.startsWith(prefix))
      return line.mid(prefix.size());
  return {};
}

TAttachedFile TMsgBase::getAttachment(int aIndex) const
{
  if (aIndex < 0 || aIndex >= AttachmentCount())
    throw EMsgBaseError(QStringLiteral("Attachment index %1 out of bounds").arg(aIndex));
  return fAttachments[size_t(aIndex)];
}

void TMsgBase::AddFieldValuePair(const QString &aFieldName, const QString &aFieldValue)
{
  // The name is checked only to raise in emException mode; in emIgnore mode an unknown field is
  // stored like the others. It is then posted by SendViaHTTP, but SaveToDB has no column for it.
  if (!isKnownField(aFieldName) && fExceptionMode == emException)
    throw EMsgBaseError(QStringLiteral("Field \"%1\" is not foresaw to add into a message").arg(aFieldName));
  fFields << aFieldName + QLatin1Char('=') + aFieldValue;
}

void TMsgBase::AttachFile(const QString &aFileName)
{
  QFile f(aFileName);
  if (!f.open(QIODevice::ReadOnly))
    throw EMsgBaseError(QStringLiteral("Cannot open file \"%1\": %2").arg(aFileName, f.errorString()));
  // An attachment larger than the largest message could not be read back.
  QByteArray bytes;
  QString refusal;
  // The read is bounded by the mail message limit, and the refusal text becomes the exception's
  // text.
  if (!QVReadFileWithin(f, QVReaderLimits::MailMessage, bytes, refusal))
    throw EMsgBaseError(refusal);
  AttachContent(aFileName, bytes, false);
}

void TMsgBase::AttachContent(const QString &aFileName, const QByteArray &aContent, bool aHexed)
{
  fAttachments.push_back({QVBaseFileName(aFileName), aContent, aHexed});
}

// The section delimiter and the exception mode are settings, not content, and survive.
void TMsgBase::Clear()
{
  fAttachments.clear();
  fFields.clear();
  fHTTPContent.clear();
}

bool TMsgBase::SendViaHTTP(const QString &aAddr, int aPort, QString *aError)
{
  TCurlPtr curl = newCurl(aError, QStringLiteral("HTTP"));
  if (!curl)
    return false;
  // The stream owns the MIME parts that the handle only points to, so it must live until the
  // transfer is done. Being declared after the handle, it is also freed before it.
  THXRMultiPartStream stream(curl.get(), fSectionDelimiter);
  for (const QString &line : fFields)
    stream.AddFormField(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
  // Content that is already hex text goes out as it is; encoding it again would double it and the
  // receiver would get hex of hex.
  for (const TAttachedFile &a : fAttachments)
    stream.AddFileContent(a.FileName, a.FileContent, !a.Hexed);
  const QByteArray url = aAddr.toUtf8();
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.constData());
  if (aPort > 0)
    curl_easy_setopt(curl.get(), CURLOPT_PORT, long(aPort));
  // Only the address given: no other scheme, no redirect elsewhere.
  curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps libcurl from using signals for its timeouts, which would disturb a program with several
  // threads.
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 20L);
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 120L);
  curl_easy_setopt(curl.get(), CURLOPT_MIMEPOST, stream.Mime());
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, discard);
  const CURLcode rc = curl_easy_perform(curl.get());
  if (rc != CURLE_OK) {
    setError(aError, QString::fromUtf8(curl_easy_strerror(rc)));
    return false;
  }
  // libcurl writes a long through this pointer, so the variable must have exactly that type.
  long code = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &code);
  // Since redirects are not followed, a 302 ends here as a failure, and so does a 204.
  if (code != 200) {
    setError(aError, QStringLiteral("The server answered %1.").arg(code));
    return false;
  }
  return true;
}

// Builds envelope, headers and MIME parts in memory and then runs one transfer. The recipients
// serve twice: one by one as envelope addresses, and joined as the visible To header.
bool TMsgBase::SendViaSMTP(const QString &aHost, const QString &aUserName, const QString &aPassword, QString *aError)
{
  TCurlPtr curl = newCurl(aError, QStringLiteral("mail"));
  if (!curl)
    return false;
  const QByteArray url = (aHost.contains(QStringLiteral("://")) ? aHost : QStringLiteral("smtp://") + aHost).toUtf8();
  const QByteArray from = headerValue(getField(QStringLiteral("MailFrom")));
  QStringList recipients;
  // Semicolons and commas both separate addresses, and blank pieces are dropped: "a@x; ,b@y"
  // yields two recipients.
  for (const QString &r : getField(QStringLiteral("MailTo")).split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts))
    if (!r.trimmed().isEmpty())
      recipients << r.trimmed();
  if (recipients.isEmpty()) {
    setError(aError, QStringLiteral("The message names no recipient."));
    return false;
  }
  TSlistPtr rcpt;
  // The append call returns the head of the list, which stays the same after the first entry.
  // Ownership is released beforehand because reset would otherwise free the very list it is given.
  // The text itself is copied, so the temporary may go.
  for (const QString &r : recipients)
    rcpt.reset(curl_slist_append(rcpt.release(), ("<" + headerValue(r) + ">").constData()));
  TSlistPtr headers;
  headers.reset(curl_slist_append(headers.release(), ("From: \"Auto mail\" <" + from + ">").constData()));
  headers.reset(curl_slist_append(headers.release(), ("To: " + headerValue(recipients.join(QStringLiteral(", ")))).constData()));
  headers.reset(curl_slist_append(headers.release(), ("Subject: " + headerValue(getField(QStringLiteral("MailSubject")))).constData()));

  curl_mime *mime = curl_mime_init(curl.get());
  // Setting the parts on the handle does not pass ownership to it. They are freed here on every
  // return, before the handle declared above.
  std::unique_ptr<curl_mime, void (*)(curl_mime *)> mimeOwner(mime, curl_mime_free);
  curl_mimepart *body = curl_mime_addpart(mime);
  const QByteArray text = getField(QStringLiteral("MailBody")).toUtf8();
  curl_mime_data(body, text.constData(), size_t(text.size()));
  curl_mime_type(body, "text/plain; charset=utf-8");
  // Attachments go from memory under their last name part: a name read from
  // a posted body never chooses a place on disk.
  for (const TAttachedFile &a : fAttachments) {
    // A mail reader expects the real file, so hex text is turned back into bytes. The part copies
    // the data, so this local may end with the loop pass.
    const QByteArray bytes = a.Hexed ? HexDecode(a.FileContent) : a.FileContent;
    curl_mimepart *part = curl_mime_addpart(mime);
    curl_mime_data(part, bytes.constData(), size_t(bytes.size()));
    curl_mime_filename(part, headerValue(QVBaseFileName(a.FileName)).constData());
    curl_mime_type(part, "application/octet-stream");
    curl_mime_encoder(part, "base64");
  }

  const QByteArray user = aUserName.toUtf8();
  const QByteArray password = aPassword.toUtf8();
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.constData());
  curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 20L);
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 120L);
  curl_easy_setopt(curl.get(), CURLOPT_MAIL_FROM, ("<" + from + ">").constData());
  // libcurl keeps only the pointers of both lists, so rcpt and headers must outlive the transfer;
  // strings given as options are copied.
  curl_easy_setopt(curl.get(), CURLOPT_MAIL_RCPT, rcpt.get());
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(curl.get(), CURLOPT_MIMEPOST, mime);
  if (!aPassword.isEmpty()) {
    // The password crosses the network only encrypted.
    curl_easy_setopt(curl.get(), CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(curl.get(), CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl.get(), CURLOPT_PASSWORD, password.constData());
  } else {
    // Without a password the mail still goes out when the server offers no encryption, and the
    // user name is not used.
    curl_easy_setopt(curl.get(), CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
  }
  const CURLcode rc = curl_easy_perform(curl.get());
  if (rc != CURLE_OK) {
    setError(aError, QString::fromUtf8(curl_easy_strerror(rc)));
    return false;
  }
  return true;
}

// Walks the body from delimiter to delimiter; aSectionDelimiter must include its leading dashes.
// With "--B" and the body "--B\r\nH\r\n\r\nv\r\n--B--", the header is found at 5, the value at 10
// and the next delimiter's line break at 11, so the value is "v". The walk goes on at 13 and stops
// at the closing dashes.
void TMsgBase::GetFromHTTPContent(const QByteArray &aHTTPContent, const QString &aSectionDelimiter)
{
  // The raw body is kept beside the parsed parts, because SaveToDB stores it in the Content
  // column.
  fHTTPContent = aHTTPContent;
  const QByteArray delimiter = aSectionDelimiter.toUtf8();
  if (delimiter.isEmpty())
    return;
  // Under the default delimiter the file contents are taken as hex text and only marked so;
  // nothing is decoded here.
  const bool hexed = aSectionDelimiter == DefaultDelimiter;
  qsizetype at = aHTTPContent.indexOf(delimiter);
  while (at >= 0) {
    qsizetype start = at + delimiter.size();
    if (aHTTPContent.mid(start, 2) == "--")
      break; // the closing delimiter
    if (aHTTPContent.mid(start, 2) == "\r\n")
      start += 2;
    const qsizetype headerEnd = aHTTPContent.indexOf("\r\n\r\n", start);
    if (headerEnd < 0)
      break;
    const QByteArray header = aHTTPContent.mid(start, headerEnd - start);
    const qsizetype valueStart = headerEnd + 4;
    // The line break before a delimiter belongs to the delimiter, so it is searched for together
    // with it and stays out of the value.
    const qsizetype next = aHTTPContent.indexOf("\r\n" + delimiter, valueStart);
    const QByteArray value = aHTTPContent.mid(valueStart, next < 0 ? -1 : next - valueStart);
    if (value.isEmpty())
      break;
    const QString name = quotedAfter(header, "name=");
    const QString fileName = quotedAfter(header, "filename=");
    if (!fileName.isEmpty())
      AttachContent(fileName, value, hexed);
    else
      AddFieldValuePair(name, QString::fromUtf8(value));
    if (next < 0)
      break;
    // Skips the line break, so that the next pass starts on the delimiter itself.
    at = next + 2;
  }
}

int TMsgBase::GetInsertedID(TQVQuery &aQuery)
{
  // An insert that returned a row has the key in its first column, and the query must still be
  // open for this.
  if (aQuery.Active() && !aQuery.IsEmpty() && aQuery.FieldCount() > 0)
    return aQuery.Field(0).AsInteger();
  // The last key is kept per session, so it has to be asked for on the insert's own connection and
  // before another insert there.
  TQVADOConnection *con = aQuery.Connection();
  QString sql = QVLastIdentityStatement(con->ProviderType());
  if (sql.isEmpty())
    sql = QStringLiteral("SELECT lastval()");
  TQVQuery q(con);
  q.SetSQL(sql);
  if (!q.Open() || q.IsEmpty())
    throw EMsgBaseError(q.LastError());
  return q.Field(0).AsInteger();
}

// Writes the message row, then one row per attachment under the new key, all in one transaction on
// the message query's connection. The attachment query must use the same connection for its rows
// to be covered by it.
int TMsgBase::SaveToDB(TQVQuery &aQryMsgInsert, TQVQuery &aQryAttachInsert)
{
  QStringList columns;
  QVariantList values;
  // Columns and values grow in step, and empty fields are left out. With only MailTo and MailBody
  // set, the statement names MailBody, MailTo and has two placeholders.
  for (const QString &line : fContentReqStructure) {
    const QString value = getField(line.section(QLatin1Char('='), 0, 0));
    if (!value.isEmpty()) {
      columns << line.section(QLatin1Char('='), 1);
      values << value;
    }
  }
  // Checked before the raw body is added, so a body without a single known field does not count as
  // a message.
  if (columns.isEmpty())
    throw EMsgBaseError(QStringLiteral("Attempt to save empty message in database"));
  if (!fHTTPContent.isEmpty()) {
    columns << QStringLiteral("Content");
    values << QString::fromUtf8(fHTTPContent);
  }
  TQVADOConnection *con = aQryMsgInsert.Connection();
  if (!con || !con->BeginTrans())
    throw EMsgBaseError(QStringLiteral("The message could not be saved: no transaction could be started."));
  try {
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i)
      marks << QStringLiteral("?");
    // PostgreSQL hands the new key back with the row; the other engines
    // keep it per session for GetInsertedID.
    const bool returning = con->ProviderType() == ptPostgreSQL;
    aQryMsgInsert.SetSQL(QStringLiteral("INSERT INTO FrwdMessage(%1) VALUES (%2)%3")
                             .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")),
                                  returning ? QStringLiteral(" RETURNING ID") : QString()));
    aQryMsgInsert.ClearBindValues();
    for (const QVariant &v : values)
      aQryMsgInsert.AddBindValue(v);
    // A statement with RETURNING yields a row and has to be opened like a select.
    if (!(returning ? aQryMsgInsert.Open() : aQryMsgInsert.ExecSQL()))
      throw EMsgBaseError(aQryMsgInsert.LastError());
    const int id = GetInsertedID(aQryMsgInsert);
    aQryMsgInsert.Close();
    for (const TAttachedFile &a : fAttachments) {
      aQryAttachInsert.ClearBindValues();
      aQryAttachInsert.AddBindValue(id);
      aQryAttachInsert.AddBindValue(a.FileName);
      // The table holds hex text in every case, which is why LoadFromDB can mark what it reads as
      // Hexed.
      aQryAttachInsert.AddBindValue(QString::fromLatin1(a.Hexed ? a.FileContent : HexEncode(a.FileContent)));
      if (!aQryAttachInsert.ExecSQL())
        throw EMsgBaseError(aQryAttachInsert.LastError());
    }
    if (!con->CommitTrans())
      throw EMsgBaseError(QStringLiteral("The message could not be saved: the transaction was not committed."));
    return id;
  } catch (...) {
    // Any exception undoes the rows written so far and closes the connection, then goes on to the
    // caller unchanged.
    con->RollbackTrans();
    con->Close();
    throw;
  }
}

// An ID without a message row is no error: the fields stay empty and the attachments are still
// queried.
void TMsgBase::LoadFromDB(TQVQuery &aQryMsgSelect, TQVQuery &aQryAttachSelect, int aID)
{
  Clear();
  aQryMsgSelect.ClearBindValues();
  aQryMsgSelect.AddBindValue(aID);
  if (!aQryMsgSelect.Open())
    throw EMsgBaseError(aQryMsgSelect.LastError());
  if (!aQryMsgSelect.IsEmpty()) {
    aQryMsgSelect.First();
    for (const QString &line : fContentReqStructure) {
      const QString column = line.section(QLatin1Char('='), 1);
      // The caller's select may leave out columns; such fields are simply not set.
      if (!aQryMsgSelect.HasField(column))
        continue;
      const TQVField f = aQryMsgSelect.FieldByName(column);
      if (!f.IsNull() && !f.AsString().isEmpty())
        AddFieldValuePair(line.section(QLatin1Char('='), 0, 0), f.AsString());
    }
  }
  aQryAttachSelect.ClearBindValues();
  aQryAttachSelect.AddBindValue(aID);
  if (!aQryAttachSelect.Open())
    throw EMsgBaseError(aQryAttachSelect.LastError());
  // The rows go straight into the list, since the names were already cut when attached and the
  // content is the hex text SaveToDB wrote.
  for (bool more = aQryAttachSelect.First(); more && !aQryAttachSelect.Eof(); more = aQryAttachSelect.Next())
    fAttachments.push_back({aQryAttachSelect.FieldByName(QStringLiteral("FileName")).AsString(),
                            aQryAttachSelect.FieldByName(QStringLiteral("Content")).AsString().toLatin1(), true});
}
