#pragma once

#include "COMIntegration.h"
#include "OLApi.h"

#include <QDBusConnection>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class IQVAddinUI;
class TAddinExplorer;
class TQVDatamod;

// One command of the "Quorvane" menu of an explorer window.
struct TAddinOutlookButton
{
  QString Caption;
  QString Name; // empty for the pop-up
  int Type = 1; // 1 button, 10 pop-up
  bool BeginGroup = false;
  QString Tag;  // unique over every button of every explorer
  bool Enabled = true;
  TAddinExplorer *Explorer = nullptr;
};

// An explorer window of the add-in: its buttons and what is selected.
class TAddinExplorer
{
public:
  const std::vector<std::unique_ptr<TAddinOutlookButton>> &Buttons() const { return fButtons; }
  TAddinOutlookButton *Button(const QString &aName) const;
  const QList<TOLApiItemPtr> &Selection() const { return fSelection; }

private:
  friend class TqvAddIn;
  std::vector<std::unique_ptr<TAddinOutlookButton>> fButtons;
  QList<TOLApiItemPtr> fSelection;
};

// A watched item window; it keeps its own item, so nothing is kept at a
// position that shifts when an earlier one closes.
class TAddinInspector
{
public:
  explicit TAddinInspector(TOLApiItemPtr aItem) : fItem(std::move(aItem)) {}
  const TOLApiItemPtr &Item() const { return fItem; }

private:
  TOLApiItemPtr fItem;
};

// The add-in: connected when the mail user has logged in to the post
// office, disconnected when the program ends. Everything runs on the main
// thread.
class TqvAddIn
{
public:
  TqvAddIn(QDBusConnection aBus, IQVAddinUI &aUI);
  ~TqvAddIn();

  // One add-in per user: claims the add-in's bus name; false when another
  // add-in holds it.
  static bool ClaimInstance(QDBusConnection &aBus);

  TQVMainProgram &MainProgram() { return fMainProgram; }

  void OnConnection(const TOLApiUser &aUser);
  void OnDisconnection();
  bool Connected() const { return fConnected; }
  const TOLApiUser &OLUser() const { return fUser; }

  // Explorer windows.
  TAddinExplorer *NewExplorer();
  void CloseExplorer(TAddinExplorer *aExplorer);
  void SelectionChange(TAddinExplorer *aExplorer, const QList<TOLApiItemPtr> &aSelection);
  const std::vector<std::unique_ptr<TAddinExplorer>> &Explorers() const { return fExplorers; }
  void Click(const TAddinOutlookButton &aButton);

  // Item windows.
  TAddinInspector *NewInspector(const TOLApiItemPtr &aItem);
  void CloseInspector(TAddinInspector *aInspector);
  int InspectorCount() const { return int(fInspectors.size()); }

  // A mail item about to be sent (Cancel is never changed).
  void ItemSend(TOLApiItem &aItem);

  // The mail application the add-in serves (not owned); the contact-folder
  // sync works on its folder.
  void SetOLApp(TOLApiApplication *aOLApp) { fOLApp = aOLApp; }
  // The add-in's own data module on the main program's open database:
  // made and connected by the first "Address Book Add Update", kept until
  // disconnection; nullptr before.
  TQVDatamod *Datamod() const { return fDatamod.get(); }
  // What the program gives that module when it is made (its windows).
  void SetDatamodSetup(std::function<void(TQVDatamod &)> aSetup) { fDatamodSetup = std::move(aSetup); }
  // The main program's group choice for the sync; true with a chosen key
  // and name.
  bool SelectSyncGroup(int &aKey, QString &aName);

  // The name the add-in's windows carry: the mail system of the database
  // the running main program has open ("Quorvane for GroupWise" or
  // "Quorvane for Outlook"), plain "Quorvane" while none is known. Reads
  // the database on the add-in's own connection; never starts the program.
  QString ProgramTitle();

  // The commands.
  void ImportSelection(TAddinExplorer &aExplorer, int aForContacts);
  void OpenQuorvane();
  void AddressBookAddUpdate();
  void ShowOptions();
  void ShowAbout();

private:
  void buildMenu(TAddinExplorer &aExplorer);
  // false when the batch must stop (full folder).
  bool handOver(TOLApiItem &aItem);
  // Ends the batch the main program holds open after a call failed.
  void closeBatch();
  void markAfterSend();
  bool connectDatamod(const TQVAddinDBLogin &aLogin, QString &aError);

  QDBusConnection fBus;
  IQVAddinUI &fUI;
  TQVMainProgram fMainProgram;
  TOLApiUser fUser;
  bool fConnected = false;
  std::vector<std::unique_ptr<TAddinExplorer>> fExplorers;
  std::vector<std::unique_ptr<TAddinInspector>> fInspectors;
  TOLApiApplication *fOLApp = nullptr;
  std::unique_ptr<TQVDatamod> fDatamod;
  std::function<void(TQVDatamod &)> fDatamodSetup;
  bool fDBConnected = false;
};
