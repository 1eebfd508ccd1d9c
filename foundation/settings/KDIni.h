#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QIODevice;
class TDblStrList;

// Line range of one list block: the START line and the END line.
struct TPt
{
  int top = 0;
  int Bot = 0;
};

// The program's own INI-like text store. Sections of key/value lines sit
// above the line "[<<<< LIST SECTION >>>>]"; below it lie named blocks of
// free text ("[[name START]]" .. "[[name END]]"). A store with a file name
// writes every change through at once; a linked child mirrors one block of
// its parent and writes every change back into it. The text may be kept in
// a scrambled form; the lines in memory are always plain.
class TKDIni
{
public:
  static const QString ListSectionMarker;

  TKDIni();
  explicit TKDIni(bool aEncrypted);
  virtual ~TKDIni();
  TKDIni(const TKDIni &) = delete;
  TKDIni &operator=(const TKDIni &) = delete;

  static std::unique_ptr<TKDIni> Create();
  static std::unique_ptr<TKDIni> CreateWithString(const QString &lst);
  static std::unique_ptr<TKDIni> CreateWithStream(QIODevice &Strm);
  static std::unique_ptr<TKDIni> CreateWithFile(const QString &FileName);
  static std::unique_ptr<TKDIni> CreateWithStringEncrypt(const QString &lst);
  static std::unique_ptr<TKDIni> CreateWithStreamEncrypt(QIODevice &Strm);
  static std::unique_ptr<TKDIni> CreateWithFileEncrypt(const QString &FileName);
  // A child mirroring list block ListId of ParentSS; it must be freed
  // before its parent.
  static std::unique_ptr<TKDIni> CreateLinkedListObj(const QString &ListId, TKDIni *ParentSS);
  std::unique_ptr<TKDIni> GetLinkedListObj(const QString &ListId);

  // Loading and output
  virtual void SetString(const QString &Lst);
  virtual void SetStream(QIODevice &strm);
  virtual void SetFile(const QString &FileName);
  virtual QString GetString() const;
  // Saves; the file name, or "Error" when there is none or writing failed.
  virtual QString GetFile();
  void Refresh();
  QString SaveDataOut();
  void CopyToFile(const QString &FileName) const;
  void SendDataToNotePad(const QString &Val);

  // Sections and keys
  QString ReadString(const QString &Section, const QString &Indent, const QString &Defaultstr);
  void WriteString(const QString &Section, const QString &Indent, const QString &Value);
  bool ReadBool(const QString &Section, const QString &Indent, bool Def);
  void WriteBool(const QString &Section, const QString &Indent, bool Value);
  int ReadInteger(const QString &Section, const QString &Indent, int DefaultInt);
  void WriteInteger(const QString &Section, const QString &Indent, int Value);
  double ReadFloat(const QString &Section, const QString &Indent, double DefaultInt);
  void WriteFloat(const QString &Section, const QString &Indent, double Value);
  double ReadDate(const QString &Section, const QString &Indent, double Def);
  void WriteDate(const QString &Section, const QString &Indent, double Value);
  void ReadAllSection(const QString &Section, QStringList &Strings);
  void ReadSectionIndents(const QString &Section, QStringList &Strings);
  void ReadSectionValues(const QString &Section, QStringList &Strings);
  void ReadAllSectionDblLst(const QString &Section, TDblStrList &DblLst);
  QString ReadAllSectionAsString(const QString &Section);
  QString ReadFirstLineOfSection(const QString &Section);
  QString ReadFirstIndentOfSection(const QString &Section);
  QString ReadFirstValueOfSection(const QString &Section);
  void ReadAllSections(QStringList &Strings);
  void WriteSection(const QString &Section);
  void WriteLinesToSection(const QString &Section, const QStringList &Lines);
  void WriteLinesToSectionDblLst(const QString &Section, const TDblStrList &Lines);
  void WriteStringToSection(const QString &Section, const QString &Lines);
  void DeleteIndent(const QString &Section, const QString &Indent);
  void DeleteKey(const QString &Section, const QString &Indent) { DeleteIndent(Section, Indent); }
  void DeleteSection(const QString &Section);
  bool VerifySectionExists(const QString &Section) const;
  QString GetUniqueIndent(const QString &Section);

  // List blocks
  void ReadAllLists();
  QString ReadList(const QString &ListId);
  void WriteList(const QString &ListId, const QString &lst);
  void DeleteList(const QString &ListId);
  void MergeIn_Inifile(TKDIni &ini, int ListFlag);
  void MergeOut_IniFile(TKDIni &ini);

  // The scrambled form of a text and back; a text that is not scrambled
  // comes back from DeCryptIt unchanged.
  static QString EnCryptIT(const QString &StoH);
  static QString DeCryptIt(const QString &StoU);

  const QString &FileName() const { return iniFileName; }
  bool IsEncrypted() const { return Encrypted; }
  const QStringList &Lines() const { return Data; }

protected:
  // Saves unless saves are held; a no-op without a file name.
  void SaveIfFiled();
  // While held, the writing operations change only the lines in memory;
  // the holder saves once at the end.
  void HoldSaves(bool aHold) { fSavesHeld = aHold; }
  // Reloads the lines from the file, or empties them when the file is
  // gone, so a read-modify-write starts from what another program saved.
  void ReloadFromFile();
  // Appends Line to the section unless an equal line (without case) is
  // there; no key matching, so a line holding "=" is never taken for
  // another line's key. Does not save.
  void AddBareLine(const QString &Section, const QString &Line);
  void ClearLines() { Data.clear(); }

private:
  struct TListEntry
  {
    QString Name; // upper-cased, the index key
    QString Given; // as written on the START line
    TPt Pt;
  };

  int LocateListSection();
  // [first, last] line of the section's body, last being its closing blank
  // line; the header is made when missing. Returns the header line.
  int SectionRange(const QString &Section, int &aFirst, int &aLast);
  int FindList(const QString &ListId) const;
  int FindKeyLine(const QString &Section, const QString &aIndent, bool aForWrite);
  void PushToParent();
  void SetLines(const QString &aText);
  bool LoadFile(const QString &aFileName);
  bool WriteFile(const QString &aFileName, bool aScrambled) const;

  std::vector<TListEntry> ListData;
  QStringList Data;
  QString ParentListSectionName;
  TKDIni *ParentKDIni = nullptr;
  QString iniFileName;
  bool Encrypted = false;
  bool fSavesHeld = false;
};
