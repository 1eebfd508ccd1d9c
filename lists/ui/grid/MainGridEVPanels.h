#pragma once

#include <QCoreApplication>
#include <QWidget>

#include <functional>
#include <memory>

class QMenu;
class QSplitter;
class QStandardItemModel;
class QTableWidget;
class QTreeView;
class TExecuteContactEV;

// The panels a grid's extended view is made of.
enum TEVPanel { evpPhone = 0, evpAddr = 1, evpProp = 2 };

class TQVDatamod;
// The extended view on the right of the main grid: the current contact's
// phones, addresses and chosen property values, each in its own panel, in
// the order and visibility the user chose, with copy and dial commands and
// the property values edited in place.
class TMainGridEVPanels : public QWidget
{
  Q_OBJECT

public:
  using TOpenContact = std::function<void(int aKey)>;

  TMainGridEVPanels(TQVDatamod &aDatamod, QWidget *aParent = nullptr);
  ~TMainGridEVPanels() override;

  // Builds the panels' order and visibility from the settings.
  void LayoutExtendedView();
  // Shows the contact (a key below 0 empties the panels).
  void RefreshExtendedView(int aNAKey);
  void SetOpenContact(TOpenContact aOpen) { fOpenContact = std::move(aOpen); }

  // Heights of the panels (the one filling the rest included) and whether
  // each shows, for the layout the main window keeps.
  int PanelHeight(TEVPanel aPanel) const;
  void SetPanelHeight(TEVPanel aPanel, int aHeight);
  bool PanelShown(TEVPanel aPanel) const;

  TExecuteContactEV *ContactEV() const { return contactEV.get(); }
  QStandardItemModel *PhoneModel() const { return fPhoneModel; }
  QStandardItemModel *AddrModel() const { return fAddrModel; }

  QSplitter *pnlEVLeft = nullptr;
  QWidget *pnlPhone = nullptr;
  QWidget *pnlAddr = nullptr;
  QWidget *pnlProp = nullptr;
  QTreeView *tlPhone = nullptr;
  QTreeView *tlAddr = nullptr;
  QTableWidget *inspecProp = nullptr;
  QMenu *pmPhone = nullptr;
  QMenu *pmAddr = nullptr;

private:
  TQVDatamod &fDatamod;
  void createWidgets();
  void createActions();
  void fillPropertyRows();
  QWidget *editorFor(int aRow);
  void commitRow(int aRow, const QString &aText);
  void dialFocused();
  void copy(const QString &aText);
  QWidget *panel(TEVPanel aPanel) const;

  QStandardItemModel *fPhoneModel = nullptr;
  QStandardItemModel *fAddrModel = nullptr;
  std::unique_ptr<TExecuteContactEV> contactEV;
  TOpenContact fOpenContact;
  bool fFilling = false;
};
