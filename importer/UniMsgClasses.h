#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

class TQVQuery;

struct TAttachedFile
{
  QString FileName; // without folder
  QByteArray FileContent; // the bytes, or their hex text when Hexed
  bool Hexed = false;
};

enum TExceptionMode { emIgnore = 0, emException = 1 };

class EMsgBaseError : public std::runtime_error
{
public:
  explicit EMsgBaseError(const QString &aText) : std::runtime_error(aText.toStdString()) {}
};

// A message of named fields and attached files: posted as a multipart form,
// sent by SMTP, read back from a multipart body, saved to and loaded from a
// pair of tables the caller's queries name.
class TMsgBase
{
public:
  TMsgBase();
  TMsgBase(const QByteArray &aHTTPContent, const QString &aSectionDelimiter);
  virtual ~TMsgBase() = default;

  static const QString DefaultDelimiter; // "--HXR_multipart_boundary"

  QString Field(const QString &aName) const { return getField(aName); }
  QString getField(const QString &aName) const;
  const QStringList &Fields() const { return fFields; }
  TAttachedFile Attachment(int aIndex) const { return getAttachment(aIndex); }
  TAttachedFile getAttachment(int aIndex) const;
  int AttachmentCount() const { return int(fAttachments.size()); }
  TExceptionMode ExceptionMode() const { return fExceptionMode; }
  void SetExceptionMode(TExceptionMode aValue) { fExceptionMode = aValue; }
  const QString &SectionDelimiter() const { return fSectionDelimiter; }
  void SetSectionDelimiter(const QString &aValue) { fSectionDelimiter = aValue; }
  const QByteArray &HTTPContent() const { return fHTTPContent; }

  // Raises EMsgBaseError in emException mode for a name that is no known
  // field.
  void AddFieldValuePair(const QString &aFieldName, const QString &aFieldValue);
  // Raises EMsgBaseError when the file cannot be read.
  void AttachFile(const QString &aFileName);
  // An attachment from memory: nothing is written anywhere; the name is cut
  // to its last part.
  void AttachContent(const QString &aFileName, const QByteArray &aContent, bool aHexed = false);
  void Clear();

  // aAddr: an http or https address; aPort 0 keeps the address's own. True
  // only on the response code 200. aError gets why not.
  bool SendViaHTTP(const QString &aAddr, int aPort, QString *aError = nullptr);
  // aHost: "host" or "host:port" (smtp://, smtps:// allowed). STARTTLS is
  // used when offered and required before a password is sent.
  bool SendViaSMTP(const QString &aHost, const QString &aUserName, const QString &aPassword,
                   QString *aError = nullptr);
  void GetFromHTTPContent(const QByteArray &aHTTPContent, const QString &aSectionDelimiter);

  // The insert query's connection and SQL are used; the attachment query
  // holds three placeholders, bound in the order ID, FileName,
  // FileContent. Raises EMsgBaseError (after rolling back).
  int SaveToDB(TQVQuery &aQryMsgInsert, TQVQuery &aQryAttachInsert);
  // Each query holds one placeholder, the message's ID.
  void LoadFromDB(TQVQuery &aQryMsgSelect, TQVQuery &aQryAttachSelect, int aID);

protected:
  // The identifier the engine gave the row the insert query just added:
  // its own last insert id of this session (a trigger's rows do not
  // count), or the row the insert returned.
  virtual int GetInsertedID(TQVQuery &aQuery);

private:
  bool isKnownField(const QString &aName) const;

  QStringList fFields;
  QStringList fContentReqStructure;
  std::vector<TAttachedFile> fAttachments;
  QByteArray fHTTPContent;
  QString fSectionDelimiter;
  TExceptionMode fExceptionMode = emIgnore;
};
