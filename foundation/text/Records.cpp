/*
 * Keeps one set of program-wide values in a function-local static, looks up display words in it by
 * option code, and derives the current user's creator name from it.
 */
#include "Records.h"

#include "WinUtils.h"

#include <unistd.h>

#include <algorithm>

namespace {
// The position found is also the position in DBWords: 2404 gives 3, and a code outside the table
// gives -1.
int wordIndex(int aOptionCode)
{
  const auto it = std::find(DBWordOptionCodes.begin(), DBWordOptionCodes.end(), aOptionCode);
  return it == DBWordOptionCodes.end() ? -1 : int(it - DBWordOptionCodes.begin());
}
} // namespace

QString TQVRecords::DBWord(int aOptionCode) const
{
  const int i = wordIndex(aOptionCode);
  return i < 0 ? QString() : DBWords[size_t(i)];
}

QString TQVRecords::DBWordOr(int aOptionCode, const char *aBuiltIn) const
{
  const QString word = DBWord(aOptionCode);
  // An empty stored word counts as not loaded, so setting a word to empty brings the built-in one
  // back.
  return word.isEmpty() ? QString::fromLatin1(aBuiltIn) : word;
}

void TQVRecords::SetDBWord(int aOptionCode, const QString &aWord)
{
  const int i = wordIndex(aOptionCode);
  if (i >= 0)
    DBWords[size_t(i)] = aWord;
}

QString QVCreatorIdentity(const QString &aMailLogin, const QString &aDirectoryLogin, const QString &aAccountName)
{
  // The list order is the order of preference. Blankness is judged on the trimmed text, but the
  // name is returned untrimmed.
  for (const QString *name : {&aMailLogin, &aDirectoryLogin, &aAccountName})
    if (!name->trimmed().isEmpty())
      return *name;
  return QString();
}

QString QVCreatorName()
{
  const TQVRecords &r = QVRecords();
  const QString name = QVCreatorIdentity(r.MailUserName, r.SecuredDirectoryLogin, TWinUtils::GetWindowsUserName());
  // An account the system cannot name still has its number.
  return name.isEmpty() ? QStringLiteral("uid %1").arg(qulonglong(geteuid())) : name;
}

TQVRecords &QVRecords()
{
  static TQVRecords records;
  return records;
}

void QVClearRecords()
{
  TQVRecords &r = QVRecords();
  // Overwrite the password's own buffer before letting it go.
  if (!r.DirectoryLoginPassword.isEmpty()) {
    r.DirectoryLoginPassword.detach();
    r.DirectoryLoginPassword.fill(QChar(u'\0'));
  }
  r = TQVRecords();
}
