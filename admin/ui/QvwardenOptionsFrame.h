#pragma once

#include "QvwardenOptions.h"
#include "VZFormRegRdr.h"

#include <QHash>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class TQVDBDataFiller;

class TQvwardenOptionsRegRdr : public TVZFormRegRdr
{
public:
  TQvwardenOptionsRegRdr();
  QString LastTab() { return readString(QStringLiteral("Last Tab"), QString()); }
  void SetLastTab(const QString &aValue) { writeString(QStringLiteral("Last Tab"), aValue); }
  QString LastSubTab() { return readString(QStringLiteral("Last Sub Tab"), QString()); }
  void SetLastSubTab(const QString &aValue) { writeString(QStringLiteral("Last Sub Tab"), aValue); }
};

// One editable list of option entries (descriptions or subjects) with its
// add, edit, delete, up and down buttons, and for the description lists a
// default button.
class TQVOptionListEditor : public QWidget
{
  Q_OBJECT

public:
  struct TTexts
  {
    QString AddTitle, AddPrompt, EditTitle, EditPrompt, Duplicate, DeleteQuestion, DefaultQuestion;
    QStringList Defaults;
  };
  TQVOptionListEditor(const TTexts &aTexts, QWidget *aParent = nullptr);
  QStringList Entries() const;
  void SetEntries(const QStringList &aEntries);
  void AddClick();
  void EditClick();
  void DeleteClick();
  void DefaultClick();
  void Move(int aDelta);

  QListWidget *lbList = nullptr;

protected:
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
  bool duplicate(const QString &aText, int aExceptRow) const;
  void updateButtons();
  TTexts fTexts;
  QPushButton *fEdit = nullptr, *fDelete = nullptr, *fUp = nullptr, *fDown = nullptr;
};

// The Options page: every database-wide option, reached through a tree.
class TfrmQvwardenOptions : public QWidget
{
  Q_OBJECT

public:
  explicit TfrmQvwardenOptions(QWidget *aParent = nullptr);
  ~TfrmQvwardenOptions() override;
  void InitFrame(TQVDBDataFiller *aDataFiller, bool aGroupWiseMode = true);
  void LoadOptions();
  // Takes the controls' values and saves; the success text only when all
  // was saved, else the reason.
  bool SaveOptions();
  void EnableComponents();
  void DisableComponents();
  // Shows a page by its captions; false when there is none.
  bool ShowPage(const QString &aPage, const QString &aSubPage = QString());
  // Reads the directory settings of the user's own settings into the
  // Security page; the account becomes every user's only when confirmed.
  void ReadOwnDirectorySettings();

  TQvwardenOptions &Options() { return fOptions; }

  QTreeWidget *tlDesc = nullptr;
  QStackedWidget *pcOptions = nullptr;
  QPushButton *btnSave = nullptr;
  QHash<int, QLineEdit *> Edits;
  QHash<int, QCheckBox *> Checks;
  QHash<int, TQVOptionListEditor *> Lists;
  QComboBox *cbCollaboration = nullptr;
  QComboBox *cbCallbacks = nullptr;
  QGroupBox *gbEmailDialog = nullptr;
  QRadioButton *rbGWMailDialog = nullptr;
  QRadioButton *rbQVMailDialog = nullptr;
  QPlainTextEdit *memState = nullptr;
  QLineEdit *edOpportunity = nullptr; // the Contact page's "Opportunity" (2404)
  QLineEdit *medLDAPPassword = nullptr;
  QListWidget *lbAvailableSections = nullptr;
  QListWidget *lbSelectedSections = nullptr;
  QSpinBox *seHeight = nullptr;
  QTreeWidget *tlFaxFields = nullptr;

private:
  QWidget *addPage(const QString &aPage, const QString &aSubPage);
  void createPages();
  // The pages, in the order the tree lists them.
  void createCollaborationPages();
  void createContactPages();
  void createSummaryPage();
  void createFieldPages();
  void createHistoryPages();
  void createSecurityPages();
  static QVBoxLayout *pageLayout(QWidget *aPage);
  QCheckBox *addCheck(QWidget *aParent, int aCode, const QString &aCaption);
  void addList(QWidget *aPage, int aCode, const TQVOptionListEditor::TTexts &aTexts);
  QWidget *textRows(const QString &aPage, const QString &aSubPage, const QList<QPair<int, QString>> &aRows);
  void collaborationChanged();
  void fillSections();
  void fillFaxFields();
  void takeControls();

  TQVDBDataFiller *fDataFiller = nullptr;
  TQvwardenOptions fOptions;
  TQvwardenOptionsRegRdr fReg;
  QList<QPair<QString, QString>> fPages; // page, sub-page per stacked index
  QString fLDAPUsername;
  QString fLDAPPassword;
  bool fSecured = false;
};
