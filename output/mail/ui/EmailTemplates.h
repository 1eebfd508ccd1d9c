#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class TfrmComposeMail;
class TQVDBDataFiller;
class TQVEmailTemplate;

// The folder tree of the template windows, read from QV_ETFOLDERS.
class TETFolderTree
{
public:
  // Re-reads the tree; a failure is shown and leaves it empty. The folder
  // of aFocusKey gets the focus again when it is still there.
  static bool Fill(TQVDBDataFiller *aFiller, QTreeWidget *aTree, int aFocusKey = -1);
  // The focused folder's key; -1 when none.
  static int FocusedKey(QTreeWidget *aTree);
};

// "Select an Email Template": folders on the left, their templates and a
// read-only preview on the right; folder and template commands.
class TfrmEmailTemplateSelect : public QDialog
{
  Q_OBJECT

public:
  // aUserName decides which private templates show and who creates new
  // ones; an empty name sees no private template.
  TfrmEmailTemplateSelect(TQVDBDataFiller *aFiller, const QString &aUserName, QWidget *aParent = nullptr);

  int FocusedTemplateKey() const;
  int FocusedFolderKey() const { return TETFolderTree::FocusedKey(tvFolders); }
  void ReadFolders();
  void ReadTemplates();

  void AddFolder(bool aRoot);
  void EditFolder();
  void DeleteFolder();
  void AddTemplate();
  void EditTemplate();
  void DeleteTemplate();
  void MoveTemplate();

private:
  void TemplateChanged();
  bool saveFolders();
  bool saveTemplates();

  TQVDBDataFiller *fFiller;
  QString fUserName;
  QTreeWidget *tvFolders;
  QTreeWidget *lvTemplates;
  TfrmComposeMail *frmPreview;
  QPushButton *btnEditFolder;
  QPushButton *btnDeleteFolder;
  QPushButton *btnEditTemplate;
  QPushButton *btnDeleteTemplate;
  QPushButton *btnMoveTemplate;
};

// "Email Template": the merge-field catalogue beside the template's
// description, creator, flags and message.
class TfrmAddEditET : public QDialog
{
  Q_OBJECT

public:
  TfrmAddEditET(TQVDBDataFiller *aFiller, TQVEmailTemplate *aTemplate, const QString &aCreator, bool aCreate,
                int aFolderKey, QWidget *aParent = nullptr);

  TfrmComposeMail *Compose() const { return frmCompose; }
  // Copies the form into the record and saves it; false keeps the window.
  bool Save();
  // Saves a copy as a new row under a name the user gives.
  bool SaveAs();

private:
  void copyToRecord();
  void InsertField();

  TQVDBDataFiller *fFiller;
  TQVEmailTemplate *fTemplate;
  QStandardItemModel *fFields;
  QTreeView *tlFields;
  QLineEdit *edDescription;
  QLineEdit *edCreator;
  QCheckBox *cbActive;
  QCheckBox *cbPrivate;
  TfrmComposeMail *frmCompose;
};

// "Select Folder": the folder tree with OK and Cancel.
class TfrmETFolderSelect : public QDialog
{
  Q_OBJECT

public:
  explicit TfrmETFolderSelect(TQVDBDataFiller *aFiller, QWidget *aParent = nullptr);
  int FocusedKey() const { return TETFolderTree::FocusedKey(tvFolders); }

private:
  QTreeWidget *tvFolders;
};

// Shows the browser modally; true on OK with the focused template (none
// when no row was focused).
bool SelectEmailTemplate(TQVDBDataFiller *aFiller, TQVEmailTemplate *&aTemplate);
// Shows the editor modally; true when the template was saved.
bool ShowAddEditEmailTemplate(TQVDBDataFiller *aFiller, TQVEmailTemplate *aTemplate, const QString &aCreator,
                              bool aCreate, int aFolderKey);
// Shows the folder picker; true on OK with the focused key (-1 for none).
bool SelectETFolder(TQVDBDataFiller *aFiller, int &aFolderKey);
