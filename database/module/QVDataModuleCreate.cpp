/*
 * Creates databases, sets up the main grid's columns, launches programs for a contact and loads
 * the spell dictionary. Creation replaces the module's data filler, points the new connection at
 * the target, opens it, refuses a database that already has the schema and then lets the database
 * manager build one. A launch splits the command line before any contact value is filled in, so
 * the split sees the entry's own text alone. Helpers pass failures back as text, where empty means
 * success, and the creation code turns that text into an error for the user and a false return.
 */
#include "CLU.h"
#include "IQVDatabaseHost.h"
#include "FolderMacros.h"
#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVDBManager.h"
#include "QVDataModule.h"
#include "QVEncrypt.h"
#include "QVOption.h"
#include "QVOptionManager.h"
#include "QVPropertyManager.h"
#include "QVRegRdr.h"
#include "QVSpellChecker.h"
#include "QVSpellDictionaries.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

bool TQVDatamodUI::ShowCreateDatabaseDialog(QString &, QString &, QString &, QString &, QString &)
{
  // Answers as if the dialog was cancelled, so CreateNewDatabase stops before the current data
  // filler is touched.
  return false;
}

void TQVDatamodUI::ShowMessage(const QString &) {}

void TQVDatamodUI::ShowError(const QString &aText)
{
  // The call is virtual: a window class that overrides ShowMessage alone shows failures through it
  // as well.
  ShowMessage(aText);
}

void TQVDatamodUI::CopyToClipboard(const QString &) {}

// ---------------------------------------------------------------------------
// Database options, grid columns, Outlook

void TQVDatamod::LoadDBOptions(TQVDBDataFiller *aDataFiller)
{
  if (!aDataFiller || !aDataFiller->DBConnection() || !aDataFiller->OptionManager())
    return;
  // Without this option the method returns early too, so the flag keeps what an earlier call gave
  // it. The comparisons below are exact: "true" in lower case changes nothing.
  TQVOption *option = aDataFiller->OptionManager()->OptionByCode(8001);
  if (!option)
    return;
  if (option->OptionValue() == QLatin1String("TRUE"))
    fNonCreatorModifyHistory = true;
  else if (option->OptionValue() == QLatin1String("FALSE"))
    fNonCreatorModifyHistory = false;
}

// Works on the caller's structs in place and leaves fields it does not mention as they were, so a
// struct used again still carries values from the previous sort field.
void TQVDatamod::SetupMainGridColumns(TMainGridSearchOn aSearchOn, TQVGridColumnSetup &aGridMainCT,
                                      TQVGridColumnSetup &aGridMainDisplayName,
                                      TQVGridColumnSetup &aGridMainCompanyName, TQVGridColumnSetup &aGridMainFName,
                                      TQVGridColumnSetup &aGridMainLName, const QString &aDisplayNameDesc,
                                      const QString &aCompanyDesc, const QString &aFirstNameDesc,
                                      const QString &aLastNameDesc)
{
  aGridMainCT.FieldName = QStringLiteral("NA_PICTURE");
  aGridMainCT.Caption.clear();
  aGridMainDisplayName.FieldName = QStringLiteral("NA_DISPLAYNAME");
  aGridMainDisplayName.Caption = aDisplayNameDesc;
  aGridMainCompanyName.FieldName = QStringLiteral("NA_ORGANIZATIONNAME");
  // The captures are references, so one call arranges four columns. Sorted on first name: NA_FNAME
  // gets position 1, display name 2, company 3, and the last name column is hidden. The hidden
  // column keeps its old position, so Visible has to be checked before Position is used.
  aGridMainCompanyName.Caption = aCompanyDesc;
  // Sorted on a name part: that column leads and shows, the other one
  // hides.
  auto namePartFirst = [&](TQVGridColumnSetup &aShown, const char *aField, const QString &aCaption,
                           TQVGridColumnSetup &aHidden) {
    aShown.FieldName = QLatin1String(aField);
    aShown.Caption = aCaption;
    aShown.Position = 1;
    aShown.Visible = true;
    aGridMainDisplayName.Position = 2;
    aGridMainCompanyName.Position = 3;
    aHidden.Visible = false;
  };
  switch (aSearchOn) {
  case mgsoDisplayName:
    aGridMainDisplayName.Position = 1;
    aGridMainCompanyName.Position = 2;
    aGridMainFName.Visible = false;
    aGridMainLName.Visible = false;
    break;
  case mgsoFirstName:
    namePartFirst(aGridMainFName, "NA_FNAME", aFirstNameDesc, aGridMainLName);
    break;
  case mgsoLastName:
    namePartFirst(aGridMainLName, "NA_LNAME", aLastNameDesc, aGridMainFName);
    break;
  case mgsoCompany:
    aGridMainCompanyName.Position = 1;
    aGridMainFName.Visible = false;
    aGridMainLName.Visible = false;
    break;
  default:
    break;
  }
}

void TQVDatamod::InitOLApp()
{
  // No Outlook runs on this platform: without a factory there is no
  // application object, and Outlook mode reports that itself.
  if (fOLAppFactory)
    fOLApp = fOLAppFactory();
}

// ---------------------------------------------------------------------------
// Creating and registering

bool TQVDatamod::CreateNewDatabase(QString &aProvider, QString &aServer, QString &aUsername, QString &aPassword,
                                   QString &aDbName)
{
  // The dialog writes into the caller's own strings, so after a true return the caller holds the
  // values that were used. No bar is passed on, which makes CreateDatabase open the progress
  // window itself.
  if (!fUI || !fUI->ShowCreateDatabaseDialog(aProvider, aServer, aUsername, aPassword, aDbName))
    return false;
  return CreateDatabase(aProvider, aServer, aUsername, aPassword, aDbName, {}, nullptr, nullptr, false);
}

bool TQVDatamod::CreateDatabase(const QString &aProvider, const QString &aServer, const QString &aUserName,
                                const QString &aPassword, const QString &aDbName, const QString &aMDP,
                                TQVDBProgressBar *aProgressBar, TQVDBTaskLabel *aTaskLabel, bool aCreateEmpty)
{
  // The creation works on a filler of its own connection: windows showing
  // rows of the open database let go of them first, as on a reconnect.
  if (IQVDatabaseHost *host = QVDatabaseHost(); fDataFiller && host)
    host->CloseDataSets();
  // The module stays on this new filler from here on; a failed return below does not bring the
  // previous one back. The connection must be fetched after this call, since a pointer taken
  // earlier would belong to the replaced filler.
  CreateDataFiller();
  // Without a bar of the caller's the progress window shows the work, and
  // closes on every way out.
  const bool ownWindow = !aProgressBar && fUI;
  if (ownWindow) {
    fUI->ShowProgress(tr("Creating new database"));
    aProgressBar = fUI->ProgressBar();
  }
  // Declared before the manager, so it is destroyed after it: the window closes only when the
  // manager that was handed its bar is gone. With a bar of the caller's UI is null and no window
  // is closed.
  struct CloseProgress
  {
    TQVDatamodUI *UI;
    ~CloseProgress()
    {
      if (UI)
        UI->CloseProgress();
    }
  } closer{ownWindow ? fUI : nullptr};

  TQVADOConnection *con = DBConnection();
  TQVDBConnectString *cs = con->DBConStr();
  cs->SetPassword(aPassword);
  cs->SetServer(aServer);
  cs->SetUserName(aUserName);
  const TADOProviderType provider = GetProviderTypeFromString(aProvider);
  cs->SetProviderType(provider);

  TQVDBManager manager(con, aProgressBar, aTaskLabel, QStringLiteral("DBCreate.vzl"),
                       QStringLiteral("QVDBCreate.txt"));
  switch (provider) {
  case ptMSSQL:
    if (!manager.CheckSQLDB(aDbName, true))
      return false;
    // The name goes into the connection string only once the check has passed; SetConnected below
    // then opens the connection with it.
    cs->SetDBName(aDbName);
    break;
  case ptMySQL:
    if (!manager.CheckMySQLDB(aDbName, true))
      return false;
    cs->SetDBName(aDbName);
    break;
  case ptJET:
  // For file databases aServer holds the path of the file. aDbName is not put into the connection
  // string here but still reaches CreateNewDB.
  case ptSQLite: {
    // A file database: a missing file is made, an existing one is used.
    // A folder typed as the path would reach the engine only as "unable
    // to open database file".
    const QFileInfo file(aServer);
    if (file.isDir()) {
      tellError(tr("\"%1\" is a folder. The Database Path names the database file itself, for example \"%2\".")
                    .arg(aServer, QDir(aServer).filePath(QStringLiteral("Contacts.qvdb"))));
      return false;
    }
    if (!file.exists()) {
      const QString made = manager.CreateAccessDB(aServer, QStringLiteral("4"), false);
      if (!made.isEmpty()) {
        tellError(tr("Database creation terminated with the following error message: \"%1\"").arg(made));
        return false;
      }
    }
    break;
  }
  default:
    break;
  }
  // Failure to connect is read from ConnectErrors, so that text has to be tested before the first
  // statement runs.
  con->SetConnected(true);
  if (!con->ConnectErrors.isEmpty()) {
    tellError(tr("Database creation terminated with the following error message: \"%1\"").arg(con->ConnectErrors));
    return false;
  }
  if (aTaskLabel) {
    aTaskLabel->SetText(tr("Check for Existing Database"));
    // Lets the new label text be painted before the database work below occupies the thread.
    QCoreApplication::processEvents();
  }
  // For a new database this statement is expected to fail, so err is not reported. Success means
  // QV_UTIL exists, and the method ends without a message.
  QString err;
  // A database that holds the schema already is never overwritten.
  if (con->ExecuteSQL(QStringLiteral("select * from QV_UTIL"), err))
    return false;
  const QString result = manager.CreateNewDB(true, aDbName, TQVEncryption::EncodeString(aMDP), aCreateEmpty);
  if (!result.isEmpty()) {
    tellError(tr("Database creation terminated with the following error message: \"%1\"").arg(result));
    return false;
  }
  if (aTaskLabel)
    aTaskLabel->SetText(tr("Database Created Successfully"));
  return true;
}

void TQVDatamod::AddDatabaseToRegistry(const QString &aRegDbName, const QString &aProvider, const QString &aServer,
                                       const QString &aUsername, const QString &aPassword, const QString &aDbName)
{
  TQVRegRdr reg;
  reg.AddConnectedDb(aRegDbName, aProvider, aServer, aUsername, aPassword, aDbName);
}

// ---------------------------------------------------------------------------
// Launcher command lines

QString TQVDatamod::ReplaceWinConstants(const QString &aStr)
{
  return QVFolderMacros::Expand(aStr);
}

// Returns whether the launch may go on. The arguments are changed in place and their number stays
// the same: "--to={*Title*}" with the value "Area Manager" becomes the single argument "--to=Area
// Manager".
bool TQVDatamod::ScanCmdLine(int aNAKey, int aRRFKey, QString &aPath, QStringList &aArguments)
{
  if (!fDataFiller)
    return true;
  QStringList codes;
  TCLU::GenerateBasicMergeValuesList(codes, true);
  codes << QStringLiteral("{*Title*}"); // offered by the picker
  if (TQVPropertyManager *pm = fDataFiller->PropertyManager())
    TCLU::GeneratePropMergeValuesList(pm->Tabs(), codes, false);
  // The program itself is never chosen by a contact's data: a path that asks
  // for a contact value is left as it is and its start refused.
  bool pathAsksForData = false;
  for (const QString &code : codes)
    pathAsksForData = pathAsksForData || aPath.contains(code);
  // Only codes that occur in some argument are looked up, each once, however often it is repeated.
  QStringList used;
  for (const QString &code : codes)
    for (const QString &arg : aArguments)
      if (arg.contains(code) && !used.contains(code))
        used << code;
  // For another type, or when no contact data comes back, the codes stay in the arguments as
  // typed; the folder macros below are replaced all the same.
  const int type = GetConTypeFromKey(aNAKey);
  if (type == 1 || type == 2) {
    std::unique_ptr<TQVContactData> contact = fDataFiller->FillContactDataByKey(aNAKey, foCompany | foProperties, 0, 0);
    if (contact) {
      for (const QString &code : used) {
        QString value;
        TCLU::GetFieldValue(contact.get(), aRRFKey, value, code);
        for (QString &arg : aArguments)
          arg.replace(code, value);
      }
    }
  }
  for (QString &arg : aArguments)
    arg = ReplaceWinConstants(arg);
  return !pathAsksForData;
}

QStringList TQVDatamod::SplitCommandLine(const QString &aCmdLine)
{
  // The match is the shortest one, so "{*A*} {*B*}" gives two codes and not one long one.
  static const QRegularExpression code(QStringLiteral("\\{\\*.*?\\*\\}"));
  QStringList codes;
  QString text = aCmdLine;
  QRegularExpressionMatch m;
  int from = 0;
  while ((m = code.match(text, from)).hasMatch()) {
    // Each code is swapped for a numbered marker without blanks or quotes, which splitCommand
    // cannot cut. "-n {*First Name*}" is split as "-n" and marker 0, and the loop below puts
    // "{*First Name*}" back. The closing control character keeps marker 1 from matching inside
    // marker 10.
    const QString marker = QStringLiteral("\x01%1\x01").arg(codes.size());
    codes << m.captured();
    text.replace(m.capturedStart(), m.capturedLength(), marker);
    // The search goes on behind the marker; the old end position would be wrong because the text
    // has changed length.
    from = m.capturedStart() + marker.size();
  }
  QStringList args = QProcess::splitCommand(text);
  for (QString &arg : args)
    for (int i = 0; i < codes.size(); ++i)
      arg.replace(QStringLiteral("\x01%1\x01").arg(i), codes.at(i));
  return args;
}

QString TQVDatamod::JoinCommandLine(const QStringList &aArguments)
{
  // The reverse of SplitCommandLine: an argument with blanks or double
  // quotes is quoted, each of its quotes written as three.
  QStringList parts;
  for (const QString &arg : aArguments) {
    bool plain = !arg.isEmpty();
    for (const QChar c : arg)
      if (c.isSpace() || c == QLatin1Char('"'))
        plain = false;
    if (plain) {
      parts << arg;
      continue;
    }
    QString quoted = arg;
    // QProcess::splitCommand reads three quotes in a row as one literal quote. The argument 5"
    // disk becomes "5""" disk" and is split back into 5" disk.
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\"\""));
    parts << QLatin1Char('"') + quoted + QLatin1Char('"');
  }
  return parts.join(QLatin1Char(' '));
}

bool TQVDatamod::LaunchApplication(const QString &aPath, const QString &aCmdLine, const QString &aStartIn, int aNAKey,
                                   int aRRFKey)
{
  QString path = ReplaceWinConstants(aPath);
  // Splitting has to come before ScanCmdLine: a value with blanks filled in first would be cut
  // into several arguments.
  QStringList args = SplitCommandLine(aCmdLine);
  if (!ScanCmdLine(aNAKey, aRRFKey, path, args)) {
    tellError(tr("The program of this launcher entry cannot be started: its program path holds a merge code, and "
                 "a contact's data never chooses the program."));
    return false;
  }
  // True means the program was started; it runs on its own and its exit code is not awaited.
  return QProcess::startDetached(path, args, ReplaceWinConstants(aStartIn));
}

// ---------------------------------------------------------------------------
// Spell-check dictionary

TQVSpellChecker *TQVDatamod::SpellChecker()
{
  // Made on first use and kept, so later calls return the same object and a reload changes the
  // checker that callers already hold.
  if (!fSpellChecker)
    fSpellChecker = std::make_unique<TQVSpellChecker>();
  return fSpellChecker.get();
}

bool TQVDatamod::LoadDictionary()
{
  TQVRegRdr reg;
  QString dic = reg.SpellDictionaryName();
  QString aff = reg.GramarDictionaryName();
  const QString programDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
  // The options offer the installed dictionaries by file name; the stored
  // name (or the old default "en_us.dic") finds its installed file.
  if (!QFileInfo::exists(dic)) {
    const QStringList installed = TQVSpellDictionaries::Installed();
    const int index = TQVSpellDictionaries::IndexOfSetting(installed, dic);
    const QString path = index >= 0 ? TQVSpellDictionaries::PathOf(installed[index]) : QString();
    if (!path.isEmpty()) {
      dic = path;
      // The word list and its affix file must belong together, so the stored affix name is dropped
      // here. Cutting four characters removes ".dic": "/d/de_DE.dic" leads to "/d/de_DE.aff".
      aff = path.left(path.size() - 4) + QStringLiteral(".aff");
    }
  }
  if (!QFileInfo::exists(dic))
    dic = programDir + QStringLiteral("en_us.dic");
  if (!QFileInfo::exists(aff))
    aff = programDir + QStringLiteral("en_us.aff");
  // The system's own English dictionary when none lies beside the programs.
  if (!QFileInfo::exists(dic) || !QFileInfo::exists(aff)) {
    dic = QStringLiteral("/usr/share/hunspell/en_US.dic");
    aff = QStringLiteral("/usr/share/hunspell/en_US.aff");
  }
  // Empties the shared checker first, so a failed load does not leave the previous dictionary in
  // use.
  SpellChecker()->Clear();
  return SpellChecker()->LoadDictionary(dic, aff);
}
