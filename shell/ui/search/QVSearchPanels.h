#pragma once

#include "Records.h"

#include <QCoreApplication>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QPushButton;
class QSplitter;
class TFTFieldRowList;
class TQVMainViews;
class TfrmFTFieldRow;
class TfrmMainGridEV;
class TfrmQVMain;

// The contact search panel beside the main window's contact grid: six fixed
// criterion rows (contact type, display name, first name, last name,
// e-mail, group membership), then the rows of the chosen filter template,
// and Search and Clear Search. A search hands the grid a filter text built
// from the filled rows.
class TQVContactSearchPanel : public QWidget
{
  Q_OBJECT

public:
  // aRecords gives the open database's name (the last template is kept per
  // database) and its field words.
  explicit TQVContactSearchPanel(TfrmMainGridEV *aGrid, TQVRecords &aRecords = QVRecords(),
                                 QWidget *aParent = nullptr);
  ~TQVContactSearchPanel() override;

  // Whether the Default Group/Filter tab is the one shown; the main window
  // supplies it (false by default).
  std::function<bool()> fDefaultGFTabActive;
  // Runs after every search (the status bar follows the grid).
  std::function<void()> fSearched;
  // The contact-type choice a search applied.
  std::function<void(int aIndex)> fContactFilterChanged;

  // After a database has opened: the fixed rows and the template box.
  void PrepareFixedSearchRows();
  void FillTemplateBox();
  void TemplateChange();
  void SearchContacts();
  void ClearContactSearch();
  // The key of the chosen template; -1 when none.
  int TemplateKey() const;
  // Empties the template box and frees the template rows.
  void FreeTemplates();
  // The view's Refresh: the data filler's lists, the templates, the
  // contact-type choice, the grid's query, the group row's list and the
  // status bar, all read again, so a change made elsewhere shows.
  void RefreshAll();

  TfrmFTFieldRow *frmContactFilter = nullptr;
  TfrmFTFieldRow *frmDisplayName = nullptr;
  TfrmFTFieldRow *frmFirstName = nullptr;
  TfrmFTFieldRow *frmLastName = nullptr;
  TfrmFTFieldRow *frmEmail = nullptr;
  TfrmFTFieldRow *frmGroup = nullptr;
  QComboBox *cbFilterTemplate = nullptr;
  QPushButton *btnSearch = nullptr;
  QPushButton *btnClearSearch = nullptr;
  QWidget *pnlRows = nullptr;
  std::unique_ptr<TFTFieldRowList> fQVFRList;

private:
  void createWidgets();
  // The condition of the default filter for a search on the Default
  // Group/Filter tab; empty when there is none to apply.
  QString defaultFilterCondition();

  TfrmMainGridEV *fGrid;
  TQVRecords &fRecords;
  QList<TfrmFTFieldRow *> fFixedRows;
};

// The opportunity search panel: template rows only. A search hands the
// opportunity grid its quick-filter FROM and WHERE texts.
class TQVOppSearchPanel : public QWidget
{
  Q_OBJECT

public:
  // aRecords gives the open database's name: the last template is kept
  // per database.
  explicit TQVOppSearchPanel(TQVRecords &aRecords = QVRecords(), QWidget *aParent = nullptr);
  ~TQVOppSearchPanel() override;

  // Takes the quick-filter FROM and WHERE texts (both empty: no search)
  // and runs the opportunity grid's query.
  std::function<void(const QString &aFrom, const QString &aWhere)> fRunSearch;

  void FillTemplateBox();
  void TemplateChange();
  void SearchOpportunities();
  void ClearOppSearch();
  int TemplateKey() const;
  void FreeTemplates();

  QComboBox *cbFilterTemplate = nullptr;
  QPushButton *btnSearch = nullptr;
  QPushButton *btnClearSearch = nullptr;
  QWidget *pnlRows = nullptr;
  std::unique_ptr<TFTFieldRowList> fOPFRList;

private:
  void createWidgets();

  TQVRecords &fRecords;
};

// Puts the contact search panel beside the contact grid on the Contacts and
// Default Group/Filter tabs of the main window, prepares it whenever a
// database opens and keeps the last template of each database.
class TQVSearchPanels : public QObject
{
  Q_OBJECT

public:
  TQVSearchPanels(TfrmQVMain *aWindow, TQVMainViews *aViews);
  ~TQVSearchPanels() override;

  TQVContactSearchPanel *ContactPanel() const { return fContactPanel; }
  TQVOppSearchPanel *OppPanel() const { return fOppPanel; }

protected:
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
  void viewChanged(int aIndex);
  void databaseOpened();
  void placeBesideGrid();
  // The opportunity panel beside the opportunity grid on that page.
  void placeBesideOppGrid(int aIndex);
  void saveTemplates();

  TfrmQVMain *fWindow;
  TQVMainViews *fViews;
  TQVContactSearchPanel *fContactPanel = nullptr;
  TQVOppSearchPanel *fOppPanel = nullptr;
  QSplitter *fSplitters[2] = {};
  // Pages 1 (a default opportunity filter) and 3.
  QSplitter *fOppSplitters[4] = {};
};
