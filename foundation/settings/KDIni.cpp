/*
 * Keeps an INI text as a list of lines and answers requests by searching those lines. Ordinary
 * sections stand above a marker line; below it stand list blocks, each between a START and an END
 * line. Section access goes through SectionRange, which adds a missing section and blank lines, so
 * even a read can change the lines and shift positions. WriteString and WriteList then save the
 * file, if there is one, and hand the text to the parent store when this store is a list of
 * another. Block positions in ListData hold only until the lines change, so list methods rebuild
 * them first.
 */
#include "KDIni.h"

#include "KDIniHelper.h"
#include "QVAnsi.h"
#include "VZUtils.h"
#include "WinUtils.h"
#include "internal/QVAnsiText_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QLocale>
#include <QSaveFile>

// Begins with a single "[", so it ends the last ordinary section but is not taken for a list
// block, which begins with "[[".
const QString TKDIni::ListSectionMarker = QStringLiteral("[<<<< LIST SECTION >>>>]");

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QByteArray kScrambleMark("KDX");
// tryUnscramble tests the three bytes of the mark but skips all five of this line, so the two
// constants must stay in step.
const QByteArray kScrambleLine("KDX\r\n");

// The running key of the scrambled form. The first key byte is chosen so
// that a plain text (which never starts with byte 0x80 in UTF-8 and only
// rarely in Windows-1252) does not unscramble to the mark by chance.
constexpr unsigned char kFirstKey = 0xCB;
constexpr unsigned char kKeyLow = 0x5A;
constexpr unsigned char kThreshold = 0x7F;

// The next key depends only on the scrambled byte just handled. For the mark, "K" (0x4B) with 0xCB
// gives 0x80, which is above 0x7F, so the next key is 0x5A; "D" (0x44) then gives 0x1E, and the
// key after it is 0x5B.
unsigned char nextKey(unsigned char aScrambled)
{
  return aScrambled > kThreshold ? kKeyLow : static_cast<unsigned char>(kKeyLow + 1);
}

QByteArray scrambleBytes(const QByteArray &aPlain)
{
  QByteArray out(aPlain.size(), Qt::Uninitialized);
  unsigned char key = kFirstKey;
  for (qsizetype i = 0; i < aPlain.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(aPlain.at(i)) ^ key;
    out[i] = static_cast<char>(c);
    key = nextKey(c);
  }
  return out;
}

// Steps the key with its input, where scrambleBytes uses its output; both are the same scrambled
// byte, so the keys agree. A damaged byte therefore spoils only itself and at most the one after
// it.
QByteArray unscrambleBytes(const QByteArray &aScrambled)
{
  QByteArray out(aScrambled.size(), Qt::Uninitialized);
  unsigned char key = kFirstKey;
  for (qsizetype i = 0; i < aScrambled.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(aScrambled.at(i));
    out[i] = static_cast<char>(c ^ key);
    key = nextKey(c);
  }
  return out;
}

// The text of a scrambled byte sequence, or false when the bytes are not
// of the scrambled form.
bool tryUnscramble(const QByteArray &aBytes, QString &aText)
{
  const QByteArray plain = unscrambleBytes(aBytes);
  if (!plain.startsWith(kScrambleMark))
    return false;
  aText = QVAnsiText::Decode(plain.mid(kScrambleLine.size()));
  return true;
}

// The mark line always goes in front, also before a text that itself
// begins with "KDX", so unscrambling never eats the text's own beginning.
QByteArray scrambledFileBytes(const QString &aText)
{
  return scrambleBytes(kScrambleLine + QVAnsiText::Encode(aText));
}

bool sameText(const QString &a, const QString &b)
{
  return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

bool isBlank(const QString &aLine)
{
  return aLine.trimmed().isEmpty();
}

// The first "=" divides a line, so "a=b=c" has the key "a" and the value "b=c". A line without "="
// is all key, which is how WriteString stores an empty value.
QString keyOf(const QString &aLine)
{
  const qsizetype eq = aLine.indexOf(QLatin1Char('='));
  return eq < 0 ? aLine : aLine.left(eq);
}

QString valueOf(const QString &aLine)
{
  const qsizetype eq = aLine.indexOf(QLatin1Char('='));
  return eq < 0 ? QString() : aLine.mid(eq + 1);
}

// A line that a write of Indent replaces, and a delete of Indent removes:
// the whole key must match, never a mere beginning of it.
bool lineHasKey(const QString &aLine, const QString &aIndent)
{
  // Matches the bare key, and also a whole line passed as a key, such as "A=1" from
  // WriteLinesToSection. Below, the key "Name" matches "name=x" but not "Names=x".
  if (sameText(aLine, aIndent))
    return true;
  return aLine.size() > aIndent.size() && aLine.at(aIndent.size()) == QLatin1Char('=') &&
         aLine.startsWith(aIndent, Qt::CaseInsensitive);
}

// A key, value or section name as one line: a line break inside it would
// end the line early and let the rest read as keys or sections of their
// own, so each line-break character becomes a blank (as in log fields).
QString oneLine(const QString &aText)
{
  if (!aText.contains(QLatin1Char('\r')) && !aText.contains(QLatin1Char('\n')))
    return aText;
  QString out = aText;
  for (QChar &c : out)
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
      c = QLatin1Char(' ');
  return out;
}

QString header(const QString &aSection)
{
  // Uses the same cleaning for writing and for searching, so a section name with a line break is
  // found again under its stored form.
  return QLatin1Char('[') + oneLine(aSection) + QLatin1Char(']');
}

// The list name a line opens when the list index meets it: every line
// beginning with "[[" opens one, named by what stands between "[[" and
// its last eight characters.
QString openedListName(const QString &aLine)
{
  // The eight characters are " START]]" and the ten add the opening "[[": "[[Colours START]]" has
  // 17, which leaves 7 for "Colours". A line shorter than ten characters opens a list with an
  // empty name.
  return aLine.mid(2, qMax<qsizetype>(0, aLine.size() - 10));
}

// Numbers carry the user's decimal sign but no group separators, so a stored number reads back
// only under regional settings with the same decimal sign.
QLocale regional()
{
  QLocale l = QLocale::system();
  l.setNumberOptions(QLocale::OmitGroupSeparator);
  return l;
}

} // namespace

// ---------------------------------------------------------------------------
// Creation

TKDIni::TKDIni() = default;

TKDIni::TKDIni(bool aEncrypted) : Encrypted(aEncrypted) {}

TKDIni::~TKDIni() = default;

std::unique_ptr<TKDIni> TKDIni::Create()
{
  return std::make_unique<TKDIni>();
}

std::unique_ptr<TKDIni> TKDIni::CreateWithString(const QString &lst)
{
  auto ini = std::make_unique<TKDIni>(false);
  ini->SetString(lst);
  return ini;
}

std::unique_ptr<TKDIni> TKDIni::CreateWithStream(QIODevice &Strm)
{
  auto ini = std::make_unique<TKDIni>(false);
  ini->SetStream(Strm);
  return ini;
}

std::unique_ptr<TKDIni> TKDIni::CreateWithFile(const QString &FileName)
{
  auto ini = std::make_unique<TKDIni>(false);
  ini->SetFile(FileName);
  return ini;
}

std::unique_ptr<TKDIni> TKDIni::CreateWithStringEncrypt(const QString &lst)
{
  // The flag has to be set before loading, because the loaders try to unscramble only when it is
  // set.
  auto ini = std::make_unique<TKDIni>(true);
  ini->SetString(lst);
  return ini;
}

std::unique_ptr<TKDIni> TKDIni::CreateWithStreamEncrypt(QIODevice &Strm)
{
  auto ini = std::make_unique<TKDIni>(true);
  ini->SetStream(Strm);
  return ini;
}

std::unique_ptr<TKDIni> TKDIni::CreateWithFileEncrypt(const QString &FileName)
{
  auto ini = std::make_unique<TKDIni>(true);
  ini->SetFile(FileName);
  return ini;
}

// The new store keeps a plain pointer to ParentSS, which must outlive it. Its lines are a copy of
// the list; later writes replace the parent's block through PushToParent, and the first one
// creates the block if the parent has none. Without a parent the store starts empty.
std::unique_ptr<TKDIni> TKDIni::CreateLinkedListObj(const QString &ListId, TKDIni *ParentSS)
{
  auto ini = std::make_unique<TKDIni>(false);
  if (ParentSS)
    ini->SetLines(ParentSS->ReadList(ListId));
  ini->ParentListSectionName = ListId;
  ini->ParentKDIni = ParentSS;
  return ini;
}

std::unique_ptr<TKDIni> TKDIni::GetLinkedListObj(const QString &ListId)
{
  return CreateLinkedListObj(ListId, this);
}

// ---------------------------------------------------------------------------
// Loading and output

void TKDIni::SetLines(const QString &aText)
{
  Data = QVAnsi::SplitLines(aText);
}

void TKDIni::SetString(const QString &Lst)
{
  SetLines(Encrypted ? DeCryptIt(Lst) : Lst);
  // The lines no longer come from a file, so later writes must not overwrite the one used before.
  iniFileName.clear();
  PushToParent();
}

void TKDIni::SetStream(QIODevice &strm)
{
  iniFileName.clear();
  if (!strm.isOpen() && !strm.open(QIODevice::ReadOnly))
    return;
  // A stream that can seek is read from its start, wherever the caller left it; a sequential one
  // is read from where it stands.
  if (!strm.isSequential())
    strm.seek(0);
  const QByteArray bytes = strm.readAll();
  QString text;
  // A store meant to be scrambled also accepts plain text: without the mark the bytes are decoded
  // as they are, and the next save writes them scrambled.
  if (!(Encrypted && tryUnscramble(bytes, text)))
    text = QVAnsiText::Decode(bytes);
  SetLines(text);
}

bool TKDIni::LoadFile(const QString &aFileName)
{
  QFile f(aFileName);
  if (!f.open(QIODevice::ReadOnly))
    return false;
  const QByteArray bytes = f.readAll();
  QString text;
  if (!(Encrypted && tryUnscramble(bytes, text)))
    text = QVAnsiText::Decode(bytes);
  SetLines(text);
  return true;
}

void TKDIni::SetFile(const QString &FileName)
{
  // A name without a folder part would mean the current folder, which the
  // programs never use for their files.
  const QFileInfo fi(FileName);
  if (FileName.isEmpty() || !FileName.contains(QLatin1Char('/')) || !fi.absoluteDir().exists())
    return;
  // The file itself may be missing: the name is kept, the lines stay as they are, and the next
  // saving write creates the file. A name refused above leaves the store unchanged.
  iniFileName = FileName;
  if (fi.exists())
    LoadFile(FileName);
  PushToParent();
}

// Reads the file first and then the parent's list, so the list wins when the store has both. A
// missing file leaves the lines alone, where ReloadFromFile clears them.
void TKDIni::Refresh()
{
  if (!iniFileName.isEmpty() && QFileInfo::exists(iniFileName))
    LoadFile(iniFileName);
  if (ParentKDIni && !ParentListSectionName.isEmpty())
    SetLines(ParentKDIni->ReadList(ParentListSectionName));
}

void TKDIni::ReloadFromFile()
{
  if (iniFileName.isEmpty())
    return;
  if (!LoadFile(iniFileName))
    Data.clear();
}

// The last line ends with a line break too. In the scrambled form even an empty store gives text,
// since the mark line goes in front.
QString TKDIni::GetString() const
{
  QString text;
  for (const QString &line : Data)
    text += line + kCrLf;
  return Encrypted ? EnCryptIT(text) : text;
}

bool TKDIni::WriteFile(const QString &aFileName, bool aScrambled) const
{
  QString text;
  for (const QString &line : Data)
    text += line + kCrLf;
  const QByteArray bytes = aScrambled ? scrambledFileBytes(text) : QVAnsiText::Encode(text);
  // Written aside and renamed over the old file, so a failed or cut-off
  // write never leaves half a file behind.
  QSaveFile f(aFileName);
  if (!f.open(QIODevice::WriteOnly))
    return false;
  if (f.write(bytes) != bytes.size()) {
    f.cancelWriting();
    return false;
  }
  return f.commit();
}

// Saves the store and returns its file name, or the word "Error" when there is no name, no folder
// or the write fails. The folder is made again if it has gone since SetFile.
QString TKDIni::GetFile()
{
  static const QString kError = QStringLiteral("Error");
  if (iniFileName.isEmpty())
    return kError;
  const QFileInfo fi(iniFileName);
  QDir().mkpath(fi.absolutePath());
  if (!fi.absoluteDir().exists())
    return kError;
  if (!WriteFile(iniFileName, Encrypted))
    return kError;
  return iniFileName;
}

QString TKDIni::SaveDataOut()
{
  if (iniFileName.isEmpty())
    return {};
  return GetFile();
}

// Each save writes the whole file anew, so a run of writes costs one full write per key unless
// fSavesHeld is set.
void TKDIni::SaveIfFiled()
{
  if (!fSavesHeld && !iniFileName.isEmpty())
    GetFile();
}

// The copy is plain text even when the store is scrambled, and the store keeps its own file name
// for later saves.
void TKDIni::CopyToFile(const QString &FileName) const
{
  WriteFile(FileName, false);
}

void TKDIni::SendDataToNotePad(const QString &Val)
{
  const QString path = TWinUtils::GetWinDir() + QStringLiteral("tmp.txt");
  QString text = Val + kCrLf;
  for (const QString &line : Data)
    text += line + kCrLf;
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly))
    return;
  f.write(QVAnsiText::Encode(text));
  // Launched only once commit has put the finished text under its name.
  if (f.commit())
    TKDIniHelper::LaunchFile(path);
}

// WriteList pushes in its turn, so a change in a list within a list climbs from store to store up
// to the outermost one, and each store with a file name saves on the way unless its saves are
// held.
void TKDIni::PushToParent()
{
  if (ParentKDIni && !ParentListSectionName.isEmpty())
    ParentKDIni->WriteList(ParentListSectionName, GetString());
}

// ---------------------------------------------------------------------------
// Scrambled form

QString TKDIni::EnCryptIT(const QString &StoH)
{
  // One character per byte, so DeCryptIt gets the same bytes back with toLatin1.
  return QString::fromLatin1(scrambledFileBytes(StoH));
}

QString TKDIni::DeCryptIt(const QString &StoU)
{
  // EnCryptIT never yields a character above 0xFF, and toLatin1 would lose one, so such a text is
  // plain and goes back unchanged.
  for (const QChar c : StoU)
    if (c.unicode() > 0xFF)
      return StoU;
  QString text;
  if (tryUnscramble(StoU.toLatin1(), text))
    return text;
  return StoU;
}

// ---------------------------------------------------------------------------
// Structure

int TKDIni::LocateListSection()
{
  if (Data.isEmpty()) {
    Data << QString() << ListSectionMarker;
    return 1;
  }
  int idx = -1;
  for (int i = 0; i < Data.size(); ++i)
    if (sameText(Data.at(i), ListSectionMarker)) {
      idx = i;
      break;
    }
  if (idx < 0) {
    for (int i = 0; i < Data.size(); ++i)
      if (Data.at(i).startsWith(QLatin1String("[["))) {
        idx = i;
        break;
      }
    if (idx < 0) {
      Data.append(ListSectionMarker);
      idx = int(Data.size()) - 1;
    } else {
      Data.insert(idx, ListSectionMarker);
    }
  }
  // A blank line must stand above the marker. For the lines "[A]" and "x=1" the marker is appended
  // at 2, the blank line takes that place and the marker ends up at 3.
  if (idx == 0 || !isBlank(Data.at(idx - 1))) {
    Data.insert(idx, QString());
    ++idx;
  }
  return idx;
}

// Only lines above the marker count, so a header inside a list block does not stand in for the
// section. A new section goes in as the last one, followed by a blank line: with the marker at 3,
// the header takes 3, the blank 4 and the marker 5. This store's own file is not saved here.
void TKDIni::WriteSection(const QString &Section)
{
  const int marker = LocateListSection();
  const QString h = header(Section);
  for (int i = 0; i < marker; ++i)
    if (sameText(Data.at(i), h))
      return;
  Data.insert(marker, h);
  Data.insert(marker + 1, QString());
  PushToParent();
}

// Returns the header's position and the inclusive range of lines below it. The section ends before
// the next line that begins with "[", the marker included. The range always ends in a blank line,
// inserted if need be, so it is never empty. For "[A]", "x=1", "[B]" the call for A returns 0 with
// the range 1 to 2, and "[B]" moves to 3.
int TKDIni::SectionRange(const QString &Section, int &aFirst, int &aLast)
{
  WriteSection(Section);
  const QString h = header(Section);
  int hdr = -1;
  for (int i = 0; i < Data.size(); ++i)
    if (sameText(Data.at(i), h)) {
      hdr = i;
      break;
    }
  aFirst = hdr + 1;
  for (int i = aFirst; i < Data.size(); ++i)
    if (Data.at(i).startsWith(QLatin1Char('['))) {
      if (!isBlank(Data.at(i - 1))) {
        Data.insert(i, QString());
        aLast = i;
      } else {
        aLast = i - 1;
      }
      return hdr;
    }
  if (!isBlank(Data.constLast()))
    Data.append(QString());
  aLast = int(Data.size()) - 1;
  return hdr;
}

int TKDIni::FindKeyLine(const QString &Section, const QString &aIndent, bool aForWrite)
{
  const QString Indent = oneLine(aIndent);
  int first = 0, last = 0;
  SectionRange(Section, first, last);
  for (int i = first; i <= last; ++i) {
    const QString &line = Data.at(i);
    // A blank line has an empty key and would match an empty Indent.
    if (isBlank(line))
      continue;
    if (aForWrite ? lineHasKey(line, Indent) : sameText(keyOf(line), Indent))
      return i;
  }
  return -1;
}

// ---------------------------------------------------------------------------
// Sections and keys

QString TKDIni::ReadString(const QString &Section, const QString &Indent, const QString &Defaultstr)
{
  // The default stands in only for a key that is absent; a key stored without a value gives an
  // empty text. Of several equal keys the topmost counts.
  const int i = FindKeyLine(Section, Indent, false);
  return i < 0 ? Defaultstr : valueOf(Data.at(i));
}

void TKDIni::WriteString(const QString &Section, const QString &aIndent, const QString &Value)
{
  const QString Indent = oneLine(aIndent);
  int first = 0, last = 0;
  SectionRange(Section, first, last);
  // "Colour" with "red" becomes "Colour=red"; with an empty value it becomes the bare line
  // "Colour".
  const QString line = Value.isEmpty() ? Indent : Indent + QLatin1Char('=') + oneLine(Value);
  // A value without a key takes the first line that is blank or begins with "=". If that uses up
  // the closing blank line, the next SectionRange puts a new one in.
  if (Indent.isEmpty()) {
    int target = -1;
    for (int i = first; i <= last; ++i)
      if (isBlank(Data.at(i)) || Data.at(i).startsWith(QLatin1Char('='))) {
        target = i;
        break;
      }
    if (target < 0)
      return;
    Data[target] = line;
  } else {
    // A known key is replaced where it stands, which keeps the order of the section. A new one
    // goes in front of the closing blank line, so that line still parts this section from the
    // next.
    int target = -1;
    for (int i = first; i <= last; ++i)
      if (!isBlank(Data.at(i)) && lineHasKey(Data.at(i), Indent)) {
        target = i;
        break;
      }
    if (target >= 0)
      Data[target] = line;
    else if (last >= first && isBlank(Data.at(last)))
      Data.insert(last, line);
    else
      Data.insert(last + 1, line);
  }
  SaveIfFiled();
  PushToParent();
}

// Compares whole lines, so "A=1" and "A=2" can stand side by side. The new line reaches the file
// or the parent only with a later call that saves or pushes.
void TKDIni::AddBareLine(const QString &Section, const QString &aLine)
{
  const QString Line = oneLine(aLine);
  int first = 0, last = 0;
  SectionRange(Section, first, last);
  for (int i = first; i <= last; ++i)
    if (sameText(Data.at(i), Line))
      return;
  if (last >= first && isBlank(Data.at(last)))
    Data.insert(last, Line);
  else
    Data.insert(last + 1, Line);
}

bool TKDIni::ReadBool(const QString &Section, const QString &Indent, bool Def)
{
  const QString v =
      ReadString(Section, Indent, Def ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
  // Any stored text other than "TRUE" in some letter case reads as false, an empty one included,
  // even when Def is true.
  return sameText(v, QStringLiteral("TRUE"));
}

void TKDIni::WriteBool(const QString &Section, const QString &Indent, bool Value)
{
  WriteString(Section, Indent, Value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

int TKDIni::ReadInteger(const QString &Section, const QString &Indent, int DefaultInt)
{
  bool ok = false;
  const int v = ReadString(Section, Indent, QString::number(DefaultInt)).trimmed().toInt(&ok);
  // The default is used only when the key is absent. A stored text that is no whole number gives
  // 0: with a default of 7, "12.5" and an empty value both read as 0.
  return ok ? v : 0;
}

void TKDIni::WriteInteger(const QString &Section, const QString &Indent, int Value)
{
  WriteString(Section, Indent, QString::number(Value));
}

double TKDIni::ReadFloat(const QString &Section, const QString &Indent, double DefaultInt)
{
  const QLocale l = regional();
  bool ok = false;
  // An absent key sends the default through its text form, so it comes back rounded to 15
  // significant digits. An unreadable text gives 0, as in ReadInteger.
  const double v = l.toDouble(ReadString(Section, Indent, l.toString(DefaultInt, 'g', 15)).trimmed(), &ok);
  return ok ? v : 0.0;
}

void TKDIni::WriteFloat(const QString &Section, const QString &Indent, double Value)
{
  WriteString(Section, Indent, regional().toString(Value, 'g', 15));
}

double TKDIni::ReadDate(const QString &Section, const QString &Indent, double Def)
{
  const QString s = ReadString(Section, Indent, QString()).trimmed();
  bool ok = false;
  const double v = regional().toDouble(s, &ok);
  // Unlike ReadFloat, this falls back to Def for an unreadable text as well; an absent key reads
  // as empty text and takes the same path.
  return ok ? v : Def;
}

void TKDIni::WriteDate(const QString &Section, const QString &Indent, double Value)
{
  WriteString(Section, Indent, regional().toString(Value, 'g', 15));
}

void TKDIni::ReadAllSection(const QString &Section, QStringList &Strings)
{
  Strings.clear();
  int first = 0, last = 0;
  SectionRange(Section, first, last);
  for (int i = first; i <= last; ++i)
    if (!isBlank(Data.at(i)))
      Strings.append(Data.at(i));
}

void TKDIni::ReadSectionIndents(const QString &Section, QStringList &Strings)
{
  QStringList all;
  ReadAllSection(Section, all);
  Strings.clear();
  for (const QString &line : all)
    Strings.append(keyOf(line));
}

// Both this and ReadSectionIndents give one item per non-blank line, so item n of one belongs to
// item n of the other. MergeIn_Inifile relies on that.
void TKDIni::ReadSectionValues(const QString &Section, QStringList &Strings)
{
  QStringList all;
  ReadAllSection(Section, all);
  Strings.clear();
  for (const QString &line : all)
    Strings.append(valueOf(line));
}

void TKDIni::ReadAllSectionDblLst(const QString &Section, TDblStrList &DblLst)
{
  QStringList all;
  ReadAllSection(Section, all);
  // DblLst is not cleared here, unlike the string lists of the other section reads.
  for (const QString &line : all)
    DblLst.Add(keyOf(line), valueOf(line));
}

QString TKDIni::ReadAllSectionAsString(const QString &Section)
{
  QStringList all;
  ReadAllSection(Section, all);
  QString text;
  for (const QString &line : all)
    text += line + kCrLf;
  return text;
}

QString TKDIni::ReadFirstLineOfSection(const QString &Section)
{
  QStringList all;
  ReadAllSection(Section, all);
  return all.isEmpty() ? QString() : all.constFirst();
}

QString TKDIni::ReadFirstIndentOfSection(const QString &Section)
{
  return keyOf(ReadFirstLineOfSection(Section));
}

QString TKDIni::ReadFirstValueOfSection(const QString &Section)
{
  return valueOf(ReadFirstLineOfSection(Section));
}

// Adds to Strings without clearing it. Stopping at the marker keeps headers inside list blocks out
// of the result.
void TKDIni::ReadAllSections(QStringList &Strings)
{
  const int marker = LocateListSection();
  for (int i = 0; i < marker; ++i) {
    const QString &line = Data.at(i);
    if (line.startsWith(QLatin1Char('[')) && line.size() >= 2)
      Strings.append(line.mid(1, line.size() - 2));
  }
}

// Passes each line whole as a key with an empty value, so "A=1" is stored as it is and a line
// already present is not doubled.
void TKDIni::WriteLinesToSection(const QString &Section, const QStringList &Lines)
{
  for (const QString &line : Lines)
    WriteString(Section, line, QString());
}

void TKDIni::WriteLinesToSectionDblLst(const QString &Section, const TDblStrList &Lines)
{
  for (int i = 0; i < Lines.Count(); ++i)
    WriteString(Section, Lines.GetItem(1, i), Lines.GetItem(2, i));
}

void TKDIni::WriteStringToSection(const QString &Section, const QString &Lines)
{
  WriteLinesToSection(Section, QVAnsi::SplitLines(Lines));
}

void TKDIni::DeleteIndent(const QString &Section, const QString &aIndent)
{
  const QString Indent = oneLine(aIndent);
  int first = 0, last = 0;
  SectionRange(Section, first, last);
  // From the bottom up, so a removal does not shift the lines still to be checked. All lines with
  // the key go, where WriteString replaces only the first.
  for (int i = last; i >= first; --i)
    if (!isBlank(Data.at(i)) && lineHasKey(Data.at(i), Indent))
      Data.removeAt(i);
  // Saved in the form the store was read in: a scrambled store stays
  // scrambled on disk.
  SaveIfFiled();
  PushToParent();
}

void TKDIni::DeleteSection(const QString &Section)
{
  int first = 0, last = 0;
  const int hdr = SectionRange(Section, first, last);
  // Takes the header and the closing blank line along: a header at 4 with the range ending at 7
  // removes four lines. An absent section has just been added by SectionRange and goes again here.
  Data.remove(hdr, last - hdr + 1);
  SaveIfFiled();
  PushToParent();
}

// Asks without adding the section, which the reading methods would do.
bool TKDIni::VerifySectionExists(const QString &Section) const
{
  const QString h = header(Section);
  for (const QString &line : Data)
    if (sameText(line, h))
      return true;
  return false;
}

QString TKDIni::GetUniqueIndent(const QString &Section)
{
  QStringList keys;
  ReadSectionIndents(Section, keys);
  // Ends after at most one try more than there are keys: with Unique1 and Unique3 in use the
  // result is Unique2. The name is not reserved until the caller writes it.
  for (int n = 1;; ++n) {
    const QString candidate = QStringLiteral("Unique%1").arg(n);
    bool used = false;
    for (const QString &k : keys)
      if (sameText(k, candidate)) {
        used = true;
        break;
      }
    if (!used)
      return candidate;
  }
}

// ---------------------------------------------------------------------------
// List blocks

void TKDIni::ReadAllLists()
{
  ListData.clear();
  // From the line after the marker: a repaired marker stands directly
  // above the first block.
  const int marker = LocateListSection();
  int i = marker + 1;
  while (i < Data.size()) {
    const QString &line = Data.at(i);
    if (!line.startsWith(QLatin1String("[["))) {
      ++i;
      continue;
    }
    const QString given = openedListName(line);
    const QString endLine = QStringLiteral("[[") + given + QStringLiteral(" END]]");
    int bot = -1;
    // Searched from the end of the text, so a block runs to the last END line of its name and its
    // content may hold blocks of its own, even of the same name. Those inner blocks are not
    // listed, as the scan goes on below the END line.
    for (int j = int(Data.size()) - 1; j > i; --j)
      if (sameText(Data.at(j), endLine)) {
        bot = j;
        break;
      }
    // A START line without its END is passed over alone, so blocks further down are still found.
    if (bot < 0) {
      ++i;
      continue;
    }
    ListData.push_back(TListEntry{given.toUpper(), given, TPt{i, bot}});
    i = bot + 1;
  }
}

// Relies on a ReadAllLists made after the last change of the lines. Of several blocks with one
// name it finds the topmost.
int TKDIni::FindList(const QString &ListId) const
{
  const QString name = ListId.toUpper();
  for (size_t i = 0; i < ListData.size(); ++i)
    if (sameText(ListData[i].Name, name))
      return int(i);
  return -1;
}

// An absent list and an empty one both give an empty text. The last line carries no line break,
// unlike in GetString.
QString TKDIni::ReadList(const QString &ListId)
{
  ReadAllLists();
  const int idx = FindList(ListId);
  if (idx < 0)
    return {};
  const TPt &pt = ListData[size_t(idx)].Pt;
  QStringList content;
  for (int i = pt.top + 1; i < pt.Bot; ++i)
    content.append(Data.at(i));
  return content.join(kCrLf);
}

void TKDIni::WriteList(const QString &ListId, const QString &lst)
{
  ReadAllLists();
  const QStringList content = QVAnsi::SplitLines(lst);
  const int idx = FindList(ListId);
  if (idx >= 0) {
    const TPt pt = ListData[size_t(idx)].Pt;
    Data.remove(pt.top + 1, pt.Bot - pt.top - 1);
    for (int k = 0; k < content.size(); ++k)
      Data.insert(pt.top + 1 + k, content.at(k));
  } else {
    // A START line of this name that no END closes (a cut-off text) would
    // take the END appended here as its own and swallow everything up to
    // it; such a line opens nothing that could be read, so it goes.
    const int marker = LocateListSection();
    // From the bottom up, so the block positions in ListData still fit the lines yet to be
    // checked.
    for (int i = int(Data.size()) - 1; i > marker; --i) {
      const QString &line = Data.at(i);
      if (!line.startsWith(QLatin1String("[[")) || !sameText(openedListName(line), ListId))
        continue;
      bool inBlock = false;
      for (const TListEntry &e : ListData)
        inBlock = inBlock || (i >= e.Pt.top && i <= e.Pt.Bot);
      if (!inBlock)
        Data.removeAt(i);
    }
    if (Data.isEmpty() || !isBlank(Data.constLast()))
      Data.append(QString());
    Data.append(QStringLiteral("[[") + ListId + QStringLiteral(" START]]"));
    Data.append(content);
    Data.append(QStringLiteral("[[") + ListId + QStringLiteral(" END]]"));
  }
  SaveIfFiled();
  PushToParent();
}

void TKDIni::DeleteList(const QString &ListId)
{
  ReadAllLists();
  const int idx = FindList(ListId);
  if (idx < 0)
    return;
  const TPt pt = ListData[size_t(idx)].Pt;
  Data.remove(pt.top, pt.Bot - pt.top + 1);
  // The line now at this position is the one that followed END; dropping it when blank keeps gaps
  // from piling up.
  if (pt.top < Data.size() && isBlank(Data.at(pt.top)))
    Data.removeAt(pt.top);
  PushToParent();
}

// Keys of the other store overwrite equal ones here. With ListFlag -1 the lists are left out;
// otherwise a list this store lacks is copied. For a list both have, 0 ends the whole merge at
// that list, 1 takes theirs, 2 puts theirs before ours, 3 puts ours first, and any other value
// keeps ours.
void TKDIni::MergeIn_Inifile(TKDIni &ini, int ListFlag)
{
  QStringList sections;
  ini.ReadAllSections(sections);
  for (const QString &section : sections) {
    QStringList keys, values;
    ini.ReadSectionIndents(section, keys);
    ini.ReadSectionValues(section, values);
    for (int i = 0; i < keys.size(); ++i)
      WriteString(section, keys.at(i), values.at(i));
  }
  if (ListFlag == -1)
    return;
  ini.ReadAllLists();
  // A copy, because ReadList in the loop rebuilds ini.ListData while the blocks are being walked.
  const std::vector<TListEntry> blocks = ini.ListData;
  for (const TListEntry &block : blocks) {
    const QString theirs = ini.ReadList(block.Given);
    // The WriteList of the round before may have moved or added blocks, so the positions are taken
    // afresh.
    ReadAllLists();
    if (FindList(block.Given) < 0) {
      WriteList(block.Given, theirs);
      continue;
    }
    const QString ours = ReadList(block.Given);
    switch (ListFlag) {
    case 0:
      return;
    case 1:
      WriteList(block.Given, theirs);
      break;
    case 2:
      WriteList(block.Given, theirs + kCrLf + ours);
      break;
    case 3:
      WriteList(block.Given, ours + kCrLf + theirs);
      break;
    default:
      break;
    }
  }
}

void TKDIni::MergeOut_IniFile(TKDIni &ini)
{
  Q_UNUSED(ini);
}
