#pragma once

#include "QVPrompts.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QJSValue>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

// How a report script asks the user. The three prompts return true on OK
// with the answer in aValue; the built-in one answers every prompt with
// Cancel and shows messages through the program's message dialog.
class IQVReportPrompts
{
public:
  virtual ~IQVReportPrompts();
  virtual bool GetMaskEditData(const QString &aCaption, const QString &aMessage, const QString &aMask,
                               QString &aValue);
  virtual bool GetDate(const QString &aCaption, const QString &aMessage, QDate &aValue);
  // aValue comes in as the default and goes out as the box's text.
  virtual bool GetDropDown(const QString &aCaption, const QString &aMessage, const QStringList &aItems,
                           bool aListStyle, QString &aValue);
  virtual int MessageDlg(const QString &aText, TQVMsgDlgType aType, const QList<int> &aButtons);
};

// What a script's functions reach of the report run.
struct TQVReportScriptHost
{
  IQVReportPrompts *Prompts = nullptr;
  // Runs a command on the database; false with the reason shown when
  // refused or failed.
  std::function<bool(const QString &aSQL)> DoCmd;
  // Replaces the report's main statement for this run.
  std::function<void(const QString &aSQL)> ModReportSQL;
};

class TQVReportScriptApi;

// Runs a report's script in its own engine: it sees the six report
// functions and the object Report, and nothing of the program; it is
// stopped after its time limit (time spent in prompts not counted).
class TQVReportScript
{
  Q_DECLARE_TR_FUNCTIONS(TQVReportScript)

public:
  TQVReportScript(const TQVReportScriptHost &aHost, const QString &aTitle);
  ~TQVReportScript();

  // False with the script's error (or the time-limit message) in aError.
  bool Run(const QString &aScript, QString &aError);

  // Values set by Report.SetVariable, shown in texts as "[Var:name]".
  const QMap<QString, QString> &Variables() const;
  const QString &Title() const;

  void SetTimeLimitMs(int aValue) { fTimeLimitMs = aValue; }
  static int DefaultTimeLimitMs() { return 10000; }

  // The names and signatures the scripts are told of.
  static QStringList FunctionSignatures();

  // DlgType and Buttons of MessageDlg as the message dialog takes them.
  static TQVMsgDlgType DialogType(int aDlgType);
  static QList<int> Buttons(const QString &aButtons);

private:
  std::unique_ptr<TQVReportScriptApi> fApi;
  int fTimeLimitMs = DefaultTimeLimitMs();
};

// The object whose methods the script's functions call; internal.
class TQVReportScriptApi : public QObject
{
  Q_OBJECT

public:
  TQVReportScriptApi(const TQVReportScriptHost &aHost, const QString &aTitle) : fHost(aHost), fTitle(aTitle) {}

  Q_INVOKABLE QString GetMaskEditData(const QString &aCaption, const QString &aMessage, const QString &aMask,
                                      const QString &aDefaultVal);
  Q_INVOKABLE QDateTime GetDate(const QString &aCaption, const QString &aMessage, const QJSValue &aDefaultVal);
  Q_INVOKABLE QString GetDropDown(const QString &aCaption, const QString &aMessage, const QString &aList,
                                  const QString &aDefaultVal, bool aDropDownListStyle);
  Q_INVOKABLE bool DoCmd(const QString &aSQL);
  Q_INVOKABLE int MessageDlg(const QString &aMsg, int aDlgType, const QString &aButtons);
  Q_INVOKABLE void ModReportSQL(const QString &aNewSQL);
  Q_INVOKABLE void SetVariable(const QString &aName, const QString &aValue) { fVariables[aName] = aValue; }
  Q_INVOKABLE QString GetVariable(const QString &aName) const { return fVariables.value(aName); }
  Q_INVOKABLE QString GetTitle() const { return fTitle; }
  Q_INVOKABLE void SetTitle(const QString &aTitle) { fTitle = aTitle; }

  TQVReportScriptHost fHost;
  QString fTitle;
  QMap<QString, QString> fVariables;
  // Set while a prompt is open; its time is not the script's.
  std::atomic<bool> fInPrompt{false};

private:
  IQVReportPrompts &prompts();
};
