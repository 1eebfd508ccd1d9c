#pragma once

#include "ExportCommon.h"

#include <QDate>
#include <QWidget>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDblStrList;
class TQVExportTemplateRdr;
class TQVTabList;

// The pages of the export wizard's field choices. Each page loads its
// controls from a template, writes them into one, and resets them to the
// built-in defaults.

class TfrmEFGeneralFrame : public QWidget
{
  Q_OBJECT
public:
  explicit TfrmEFGeneralFrame(QWidget *aParent = nullptr);
  void InitFrameComponents();
  void SetDefaults();
  void Load(const TQVExportTemplateRdr &aTemplate);
  void Store(TQVExportTemplateRdr &aTemplate) const;

  QCheckBox *chbSalutation, *chbFName, *chbMName, *chbLName, *chbGeneration, *chbDisplayName, *chbGender,
      *chbCompanyName;
};

class TfrmEFPhoneFrame : public QWidget
{
  Q_OBJECT
public:
  explicit TfrmEFPhoneFrame(QWidget *aParent = nullptr);
  void SetDefaults();
  void Load(const TQVExportTemplateRdr &aTemplate);
  void Store(TQVExportTemplateRdr &aTemplate) const;

  QRadioButton *rbByPrimary, *rbByNumber;
  QCheckBox *chbPrimaryPhone, *chbPrimaryFax;
  QSpinBox *sePhones;
  QLabel *lblPhones;

private:
  void enableByMethod();
};

class TfrmEFAddressFrame : public QWidget
{
  Q_OBJECT
public:
  explicit TfrmEFAddressFrame(QWidget *aParent = nullptr);
  void InitFrameComponents();
  void SetDefaults();
  void Load(const TQVExportTemplateRdr &aTemplate);
  void Store(TQVExportTemplateRdr &aTemplate) const;

  QRadioButton *rbByPrimary, *rbByNumber;
  QLabel *lblPrimary, *lblAddresses, *lblMaxLines;
  QSpinBox *seAddresses, *seMaxAddrLines;
  QCheckBox *chbAddress, *chbCity, *chbState, *chbPostalCode, *chbCountry, *chbEmail, *chbURL;

private:
  void enableByMethod();
};

// Trees of property tabs with a box per property definition.
class TfrmEFPropTabsFrame : public QWidget
{
  Q_OBJECT
public:
  // aOpportunities: one tree of opportunity tabs, else the person and the
  // organisation trees.
  TfrmEFPropTabsFrame(bool aOpportunities, QWidget *aParent = nullptr);
  void Fill(TQVTabList *aPersonTabs, TQVTabList *aCompanyTabs, TQVTabList *aOppTabs);
  void ClearMarks();
  void Load(const TQVExportTemplateRdr &aTemplate);
  void Store(TQVExportTemplateRdr &aTemplate) const;
  // Whether any property is ticked.
  bool AnyMarked() const;

  QTreeWidget *tlPersonProps = nullptr, *tlCompanyProps = nullptr, *tlOppProps = nullptr;

  // The kinds of tree, which the template keeps apart.
  enum TKind { pkPerson, pkCompany, pkOpp };

private:
  void fillTree(QTreeWidget *aTree, TQVTabList *aTabs);
  QList<QPair<QTreeWidget *, TKind>> trees() const;
};

class TfrmEFOppFrame : public QWidget
{
  Q_OBJECT
public:
  explicit TfrmEFOppFrame(QWidget *aParent = nullptr);
  void SetDefaults();
  void Load(const TQVExportTemplateRdr &aTemplate);
  void Store(TQVExportTemplateRdr &aTemplate) const;

  QCheckBox *cedCreatedDate, *cedStatus, *cedAmtDiscussed, *cedAmtClosed, *cedModifiedDate, *cedSubmittedBy,
      *cedEstDate;
  TfrmEFPropTabsFrame *fProps;
};

// The date range of the history export.
class TfrmEFHistoryFrame : public QWidget
{
  Q_OBJECT
public:
  explicit TfrmEFHistoryFrame(QWidget *aParent = nullptr);
  QDateEdit *histFrom, *histTo;
};

// The file page: where the export goes.
class TfrmExportTypeFrame : public QWidget
{
  Q_OBJECT
public:
  explicit TfrmExportTypeFrame(QWidget *aParent = nullptr);
  void InitFrameComponents(TExportType aType);
  // False with the message for the user when the location cannot take the
  // file.
  bool LocationValid(QString &aError) const;

  QLabel *lblLocation;
  QLineEdit *edLocation;
  QToolButton *sbtnSaveOpen;
  QCheckBox *chbQualAll;

private:
  TExportType fType = etCSV;
};
