/*
 * Lets a report's script talk to its user and to the report run. Run gives each script a fresh
 * JavaScript engine and installs thin wrapper functions that convert their arguments and call one
 * TQVReportScriptApi object. That object passes the calls on to the host's prompts and callbacks,
 * and holds the title and variables, which outlive the engine and can be read once Run returns. A
 * second thread watches the running time; it shares the atomic fInPrompt flag with the API and
 * must be joined before Run leaves, as it uses Run's local variables by reference.
 */
#include "QVReportScript.h"

#include <QJSEngine>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

IQVReportPrompts::~IQVReportPrompts() = default;

bool IQVReportPrompts::GetMaskEditData(const QString &, const QString &, const QString &, QString &)
{
  // aValue stays as it came in, and the API method then returns the script's own default.
  return false;
}

bool IQVReportPrompts::GetDate(const QString &, const QString &, QDate &)
{
  return false;
}

bool IQVReportPrompts::GetDropDown(const QString &, const QString &, const QStringList &, bool, QString &)
{
  return false;
}

int IQVReportPrompts::MessageDlg(const QString &aText, TQVMsgDlgType aType, const QList<int> &aButtons)
{
  return QVMessageDlg(aText, aType, aButtons);
}

namespace {

IQVReportPrompts &builtInPrompts()
{
  // One instance can serve every script because the class holds no data.
  static IQVReportPrompts prompts;
  return prompts;
}

// Comma text: items split at commas, an item in double quotes keeps its
// commas and blanks.
QStringList commaText(const QString &aText)
{
  QStringList items;
  QString item;
  bool quoted = false;
  // Remembers that the item had quotes after they have closed: such an item is not trimmed, and it
  // counts even when empty.
  bool wasQuoted = false;
  for (int i = 0; i < aText.size(); ++i) {
    const QChar c = aText[i];
    if (c == QLatin1Char('"')) {
      // Inside quotes a doubled quote stands for one quote character, and the extra step of i
      // skips its second half. So "say ""hi""" in quotes gives say "hi".
      if (quoted && i + 1 < aText.size() && aText[i + 1] == QLatin1Char('"')) {
        item += c;
        ++i;
      } else {
        quoted = !quoted;
        wasQuoted = true;
      }
    } else if (c == QLatin1Char(',') && !quoted) {
      items << (wasQuoted ? item : item.trimmed());
      item.clear();
      wasQuoted = false;
    } else {
      item += c;
    }
  }
  // Empty text gives no items, but a pair of quotes gives one empty item, and a trailing comma
  // adds one: "a," becomes "a" and an empty item.
  if (!item.isEmpty() || wasQuoted || !items.isEmpty())
    items << (wasQuoted ? item : item.trimmed());
  return items;
}

// Marks the time a prompt is open, so that it is not counted against the
// script.
class TPromptTime
{
public:
  explicit TPromptTime(std::atomic<bool> &aFlag) : fFlag(aFlag) { fFlag = true; }
  ~TPromptTime() { fFlag = false; }

private:
  // Atomic because the script's thread sets it while the watchdog thread reads it. It is a plain
  // flag and not a counter, so two of these objects must not overlap: the first to end would clear
  // it for both.
  std::atomic<bool> &fFlag;
};

} // namespace

IQVReportPrompts &TQVReportScriptApi::prompts()
{
  return fHost.Prompts ? *fHost.Prompts : builtInPrompts();
}

// The prompt works on a copy, so whatever it wrote there is dropped when the user cancels.
QString TQVReportScriptApi::GetMaskEditData(const QString &aCaption, const QString &aMessage, const QString &aMask,
                                            const QString &aDefaultVal)
{
  TPromptTime t(fInPrompt);
  QString value = aDefaultVal;
  return prompts().GetMaskEditData(aCaption, aMessage, aMask, value) ? value : aDefaultVal;
}

QDateTime TQVReportScriptApi::GetDate(const QString &aCaption, const QString &aMessage, const QJSValue &aDefaultVal)
{
  TPromptTime t(fInPrompt);
  QDate def;
  if (aDefaultVal.isDate())
    def = aDefaultVal.toDateTime().toLocalTime().date();
  else if (aDefaultVal.isNumber())
    // A day number counted from 30 December 1899, as the stored dates are.
    def = QDate(1899, 12, 30).addDays(qint64(aDefaultVal.toNumber()));
  else if (aDefaultVal.isString())
    def = QDate::fromString(aDefaultVal.toString(), Qt::ISODate);
  if (!def.isValid())
    def = QDate::currentDate();
  QDate value = def;
  if (!prompts().GetDate(aCaption, aMessage, value) || !value.isValid())
    value = def;
  return QDateTime(value, QTime(0, 0));
}

QString TQVReportScriptApi::GetDropDown(const QString &aCaption, const QString &aMessage, const QString &aList,
                                        const QString &aDefaultVal, bool aDropDownListStyle)
{
  TPromptTime t(fInPrompt);
  QString value = aDefaultVal;
  return prompts().GetDropDown(aCaption, aMessage, commaText(aList), aDropDownListStyle, value) ? value
                                                                                                 : aDefaultVal;
}

bool TQVReportScriptApi::DoCmd(const QString &aSQL)
{
  // The time the database takes is also left out of the script's limit, along with any message the
  // callback shows.
  TPromptTime t(fInPrompt);
  return fHost.DoCmd && fHost.DoCmd(aSQL);
}

int TQVReportScriptApi::MessageDlg(const QString &aMsg, int aDlgType, const QString &aButtons)
{
  TPromptTime t(fInPrompt);
  return prompts().MessageDlg(aMsg, TQVReportScript::DialogType(aDlgType), TQVReportScript::Buttons(aButtons));
}

void TQVReportScriptApi::ModReportSQL(const QString &aNewSQL)
{
  // The callback is optional; without one the call does nothing.
  if (fHost.ModReportSQL)
    fHost.ModReportSQL(aNewSQL);
}

TQVMsgDlgType TQVReportScript::DialogType(int aDlgType)
{
  switch (aDlgType) {
  case 0:
    return TQVMsgDlgType::mtWarning;
  case 1:
    return TQVMsgDlgType::mtError;
  case 2:
    return TQVMsgDlgType::mtInformation;
  case 3:
    return TQVMsgDlgType::mtConfirmation;
  default:
    return TQVMsgDlgType::mtCustom;
  }
}

QList<int> TQVReportScript::Buttons(const QString &aButtons)
{
  // The position in this array is the number a script passes, so reordering it would change the
  // buttons of existing scripts.
  static const int results[] = {mrYes, mrNo,      mrOk,       mrCancel, mrAbort, mrRetry,
                                mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrHelp, mrClose};
  QList<int> buttons;
  // Parts that are no number, are out of range or repeat an earlier button are skipped: "1,1,99"
  // leaves just mrNo.
  for (const QString &part : commaText(aButtons)) {
    bool ok = false;
    const int n = part.toInt(&ok);
    if (ok && n >= 0 && n < int(std::size(results)) && !buttons.contains(results[n]))
      buttons << results[n];
  }
  // A dialog without buttons could not be answered, so OK steps in.
  if (buttons.isEmpty())
    buttons << mrOk;
  return buttons;
}

// These texts are written by hand and must be kept in step with the functions that Run installs.
QStringList TQVReportScript::FunctionSignatures()
{
  return {QStringLiteral("function GetMaskEditData(const aCaption, aMessage, aMask, aDefaultVal: string): string;"),
          QStringLiteral("function GetDate(const aCaption, aMessage: string; aDefaultVal: TDateTime): TDateTime;"),
          QStringLiteral("function GetDropDown(const aCaption, aMessage, aList, aDefaultVal: string; "
                         "aDropDownListStyle: boolean): string;"),
          QStringLiteral("function DoCmd(const aSQL: string): boolean;"),
          QStringLiteral("function MessageDlg(const Msg: string; DlgType: integer; Buttons: string): integer;"),
          QStringLiteral("procedure ModReportSQL(const aNewSQL: string);")};
}

TQVReportScript::TQVReportScript(const TQVReportScriptHost &aHost, const QString &aTitle)
    : fApi(std::make_unique<TQVReportScriptApi>(aHost, aTitle))
{
}

// Defined here because the class sees just a forward declaration of the type fApi deletes.
TQVReportScript::~TQVReportScript() = default;

const QMap<QString, QString> &TQVReportScript::Variables() const
{
  return fApi->fVariables;
}

const QString &TQVReportScript::Title() const
{
  return fApi->fTitle;
}

bool TQVReportScript::Run(const QString &aScript, QString &aError)
{
  if (aScript.trimmed().isEmpty())
    return true;
  // No extensions: the script gets the language's own objects, the six
  // functions and Report, and nothing of the program or the machine.
  QJSEngine engine;
  QJSValue api = engine.newQObject(fApi.get());
  // fApi belongs to the unique_ptr. Without this call the engine would take ownership of the
  // parentless object and could delete it as well.
  QJSEngine::setObjectOwnership(fApi.get(), QJSEngine::CppOwnership);
  // The API object comes in as a parameter, so it stays inside the closures and does not become a
  // global name. GetDate passes its default on unconverted, since the C++ side looks at its type.
  // The freeze keeps a script from replacing Report's members, while setting Title still works
  // because it runs a setter.
  QJSValue install = engine.evaluate(QStringLiteral(
      "(function (api, global) {"
      "  global.GetMaskEditData = function (c, m, k, d) { return api.GetMaskEditData(String(c), String(m), String(k), String(d)); };"
      "  global.GetDate = function (c, m, d) { return api.GetDate(String(c), String(m), d); };"
      "  global.GetDropDown = function (c, m, l, d, s) { return api.GetDropDown(String(c), String(m), String(l), String(d), !!s); };"
      "  global.DoCmd = function (s) { return api.DoCmd(String(s)); };"
      "  global.MessageDlg = function (m, t, b) { return api.MessageDlg(String(m), Number(t), String(b)); };"
      "  global.ModReportSQL = function (s) { api.ModReportSQL(String(s)); };"
      "  global.Report = Object.freeze({"
      "    SetVariable: function (n, v) { api.SetVariable(String(n), String(v)); },"
      "    GetVariable: function (n) { return api.GetVariable(String(n)); },"
      "    get Title() { return api.GetTitle(); },"
      "    set Title(t) { api.SetTitle(String(t)); }"
      "  });"
      "})"));
  install.call({api, engine.globalObject()});

  // The watchdog counts the script's own time in small steps and stops it
  // at the limit; time spent waiting for the user is left out.
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  bool timedOut = false;
  std::thread watchdog([&] {
    using namespace std::chrono;
    // Counts waiting steps and not clock time: a limit of 10000 ms is reached after 1000 steps of
    // 10 ms outside prompts.
    int used = 0;
    std::unique_lock<std::mutex> lock(mutex);
    while (!finished) {
      done.wait_for(lock, milliseconds(10));
      if (finished)
        break;
      if (!fApi->fInPrompt)
        used += 10;
      if (used >= fTimeLimitMs) {
        timedOut = true;
        // Qt allows this call from another thread; it makes the running evaluate return with an
        // error.
        engine.setInterrupted(true);
        break;
      }
    }
  });
  const QJSValue result = engine.evaluate(aScript, QStringLiteral("report script"));
  {
    // The flag changes under the mutex, so the watchdog cannot miss it between its check and its
    // next wait.
    std::lock_guard<std::mutex> lock(mutex);
    finished = true;
  }
  done.notify_all();
  // After the join timedOut can be read without a lock.
  watchdog.join();
  // Checked before the result, because an interrupted script also returns an error, and the user
  // should read of the time limit instead.
  if (timedOut) {
    aError = tr("The report's script was stopped: it ran longer than %1 seconds.").arg(fTimeLimitMs / 1000.0);
    return false;
  }
  if (result.isError()) {
    aError = tr("The report's script failed at line %1: %2")
                 .arg(result.property(QStringLiteral("lineNumber")).toInt())
                 .arg(result.toString());
    return false;
  }
  return true;
}
