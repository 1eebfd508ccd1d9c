/*
 * Keeps the main window's settings in the registry through the form reader it derives from. Most
 * settings are integers whose reader and writer pair comes from one macro; the grid layout is
 * stored as binary data, and the last filter templates under a subkey for each database name.
 * Readers return a fixed default when nothing usable is stored. The closing function cuts filter
 * statements in two and shares no state with the class.
 */
#include "QVMainRegRdr.h"

#include "ShellSettingsNames.h"

TQVMainRegRdr::TQVMainRegRdr()
    : TVZFormRegRdr(QVShellReg::MainFormName, 450, 905)
{
}

// Value names the QVShellReg constant and may differ from Name: QVEVWidth is stored through
// MainGridWidth. Renaming a method therefore leaves the stored settings reachable, changing Value
// does not.
#define QV_MAIN_INT(Name, Value, Default)                                                                    \
  int TQVMainRegRdr::Name() { return readInt(QVShellReg::Value, Default); }                                 \
  void TQVMainRegRdr::Set##Name(int aValue) { writeInt(QVShellReg::Value, aValue); }

QV_MAIN_INT(MainViewIndex, MainViewIndex, 0)
QV_MAIN_INT(ContactFilterIndex, ContactFilter, 0)
QV_MAIN_INT(QVEVWidth, MainGridWidth, 200)
QV_MAIN_INT(QVEVPhoneHeight, QVEVPhoneHeight, 72)
QV_MAIN_INT(QVEVAddressHeight, QVEVAddressHeight, 90)
QV_MAIN_INT(QVEVPropertyHeight, QVEVPropertyHeight, 105)
QV_MAIN_INT(OPEVWidth, OppGridWidth, 200)
QV_MAIN_INT(OPEVMetaHeight, OPEVMetaHeight, 78)
QV_MAIN_INT(OPEVAddressHeight, OPEVAddressHeight, 90)
QV_MAIN_INT(OPEVPhoneHeight, OPEVPhoneHeight, 72)
QV_MAIN_INT(OPEVPropertyHeight, OPEVPropertyHeight, 105)
QV_MAIN_INT(OPEVHistoryHeight, OPEVHistoryHeight, 105)

QByteArray TQVMainRegRdr::MainGridLayout()
{
  // The form key is opened first because readDbInt and writeDbInt open other keys on this same
  // object.
  openForm();
  try {
    if (ValueExists(QVShellReg::MainGridLayout))
      return ReadBinaryData(QVShellReg::MainGridLayout);
  } catch (const ERegistryException &) {
    // Not a layout: the columns fit themselves as without one.
  }
  return {};
}

void TQVMainRegRdr::SetMainGridLayout(const QByteArray &aValue)
{
  openForm();
  WriteBinaryData(QVShellReg::MainGridLayout, aValue);
}

int TQVMainRegRdr::SearchOn()
{
  const int value = readInt(QVShellReg::SearchOn, 1);
  return value == 0 ? 1 : value;
}

void TQVMainRegRdr::SetSearchOn(int aValue)
{
  writeInt(QVShellReg::SearchOn, aValue);
}

int TQVMainRegRdr::readDbInt(const QString &aDbName, const QString &aName, int aDefault)
{
  const QString key = FormRegPath() + QLatin1Char('\\') + aDbName;
  if (!OpenKey(key, true))
    return aDefault;
  return ReadIntegerDef(aName, aDefault);
}

void TQVMainRegRdr::writeDbInt(const QString &aDbName, const QString &aName, int aValue)
{
  const QString key = FormRegPath() + QLatin1Char('\\') + aDbName;
  if (OpenKey(key, true))
    WriteInteger(aName, aValue);
}

int TQVMainRegRdr::GetQVLastFT(const QString &aDbName)
{
  // -1 means that no template is stored for this database or that its key did not open.
  return readDbInt(aDbName, QVShellReg::QVLastFilterTemplate, -1);
}

void TQVMainRegRdr::SetQVLastFT(const QString &aDbName, int aValue)
{
  writeDbInt(aDbName, QVShellReg::QVLastFilterTemplate, aValue);
}

int TQVMainRegRdr::GetOPLastFT(const QString &aDbName)
{
  return readDbInt(aDbName, QVShellReg::EVLastFilterTemplate, -1);
}

void TQVMainRegRdr::SetOPLastFT(const QString &aDbName, int aValue)
{
  writeDbInt(aDbName, QVShellReg::EVLastFilterTemplate, aValue);
}

void QVSplitFilterSQL(const QString &aSQL, QString &aFromText, QString &aWhereText)
{
  const int n = aSQL.size();
  int depth = 0;
  QChar quote;
  // Keeps names such as NOWHERE or WHERE_ID from passing as the keyword.
  auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
  for (int i = 0; i < n; ++i) {
    const QChar c = aSQL.at(i);
    if (!quote.isNull()) {
      // In 'it''s' the quote at index 3 is followed by another, so both are skipped and the
      // literal ends at index 6.
      if (c == quote) {
        // A doubled quote stands for itself inside the literal.
        if (i + 1 < n && aSQL.at(i + 1) == quote)
          ++i;
        else
          quote = QChar();
      }
      continue;
    }
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
      quote = c;
    } else if (c == QLatin1Char('[')) {
      quote = QLatin1Char(']');
    } else if (c == QLatin1Char('(')) {
      ++depth;
    } else if (c == QLatin1Char(')')) {
      // Held at zero, since a stray closing parenthesis would otherwise hide a later WHERE from
      // the depth test.
      depth = qMax(0, depth - 1);
    } else if (depth == 0 && (c == QLatin1Char('W') || c == QLatin1Char('w')) &&
               aSQL.mid(i, 5).compare(QLatin1String("WHERE"), Qt::CaseInsensitive) == 0 &&
               (i == 0 || !isWordChar(aSQL.at(i - 1))) && (i + 5 >= n || !isWordChar(aSQL.at(i + 5)))) {
      // "FROM A WHERE x=1" splits at 7 into "FROM A " and "WHERE x=1"; the two parts joined give
      // the text back.
      aFromText = aSQL.left(i);
      aWhereText = aSQL.mid(i);
      return;
    }
  }
  aFromText = aSQL;
  aWhereText.clear();
}
