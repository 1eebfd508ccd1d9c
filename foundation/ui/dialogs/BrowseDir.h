#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTreeWidget;
class TLDAPS;
class TLDAPSettingsStore;

// The directory browser: persons, users, organisations, organisational
// units and groups as a tree (short name, full DN hidden, class).
class TfrmBrowseDir : public QWidget
{
  Q_OBJECT

public:
  enum Columns
  {
    tlcShortName = 0,
    tlcFullName = 1,
    tlcDescription = 2,
  };

  explicit TfrmBrowseDir(TLDAPSettingsStore *aStore = nullptr, QWidget *aParent = nullptr);

  // Fills the tree from the directory. False when the directory could not
  // be reached at all; a refused login only leaves the tree empty.
  bool InitFrame();
  void Refresh();
  TLDAPS &LDAPS() { return *fLDAPS; }
  bool ConnectedOK() const { return fConnectedOK; }

  QWidget *pnlHeader = nullptr;
  QLabel *lblHeader = nullptr;
  QPushButton *btnRefresh = nullptr;
  QTreeWidget *tlDir = nullptr;

private:
  void createWidgets();
  void connectSignals();
  bool fillTree();

  TLDAPS *fLDAPS = nullptr;
  bool fConnectedOK = false;
};
