#pragma once

#include "ExportCommon.h"
#include "QVDateTime.h"
#include "QVIniFile.h"
#include "VZRegistry.h"
#include "VZUtils.h"

#include <QCoreApplication>
#include <QString>

// The field choices of a contact or opportunity export, kept in a ".etf"
// profile file. Writing a choice removes the keys that no longer apply,
// so a template holds only the keys of its current modes. Every getter
// answers the built-in default for a missing or unreadable value.
class TQVExportTemplateRdr : public TQVIniFile
{
  Q_DECLARE_TR_FUNCTIONS(TQVExportTemplateRdr)

public:
  // The known (tab key, property key) pairs of the open database; owned by
  // the caller, used only by the comparisons.
  TQVExportTemplateRdr(const QString &aFileName, const TDblStrList *aOppIndents, const TDblStrList *aCompanyIndents,
                       const TDblStrList *aPersonIndents);

  // The open database's name, written as "DBName" with every property flag
  // set.
  const QString &OpenDatabaseName() const { return fOpenDatabaseName; }
  void SetOpenDatabaseName(const QString &aValue) { fOpenDatabaseName = aValue; }

  TExportType ExportType() const;
  void SetExportType(TExportType aValue);
  QString FileName() const;
  void SetFileName(const QString &aValue);
  bool QualAll() const;
  void SetQualAll(bool aValue);

  bool Salutation() const;
  void SetSalutation(bool aValue);
  bool FName() const;
  void SetFName(bool aValue);
  bool MName() const;
  void SetMName(bool aValue);
  bool LName() const;
  void SetLName(bool aValue);
  bool Generation() const;
  void SetGeneration(bool aValue);
  bool DisplayName() const;
  void SetDisplayName(bool aValue);
  bool Gender() const;
  void SetGender(bool aValue);
  bool CompanyName() const;
  void SetCompanyName(bool aValue);

  bool PhnExportByPrimary() const;
  void SetPhnExportByPrimary(bool aValue);
  bool PrimaryPhone() const;
  void SetPrimaryPhone(bool aValue);
  bool PrimaryFax() const;
  void SetPrimaryFax(bool aValue);
  int PhnNumberToExport() const;
  void SetPhnNumberToExport(int aValue);

  bool addrExportByPrimary() const;
  void SetaddrExportByPrimary(bool aValue);
  int addrNumberToExport() const;
  void SetaddrNumberToExport(int aValue);
  bool Address() const;
  void SetAddress(bool aValue);
  bool City() const;
  void SetCity(bool aValue);
  bool State() const;
  void SetState(bool aValue);
  bool PostalCode() const;
  void SetPostalCode(bool aValue);
  bool Country() const;
  void SetCountry(bool aValue);
  bool Email() const;
  void SetEmail(bool aValue);
  bool URL() const;
  void SetURL(bool aValue);
  int MaxAddrLines() const;
  void SetMaxAddrLines(int aValue);

  bool OppCreatedDate() const;
  void SetOppCreatedDate(bool aValue);
  bool OppStatus() const;
  void SetOppStatus(bool aValue);
  bool OppAmtDiscussed() const;
  void SetOppAmtDiscussed(bool aValue);
  bool OppAmtClosed() const;
  void SetOppAmtClosed(bool aValue);
  bool OppEstCompletionDate() const;
  void SetOppEstCompletionDate(bool aValue);
  bool OppSubmittedBy() const;
  void SetOppSubmittedBy(bool aValue);
  bool OppModifiedDate() const;
  void SetOppModifiedDate(bool aValue);

  bool ExportHistories() const;
  void SetExportHistories(bool aValue);
  QString HistoryExportMethod() const;
  // False (the message in LastError) for a method other than "To From" or
  // "From"; the value is written all the same.
  bool SetHistoryExportMethod(const QString &aValue);
  TDateTime HistoryFromDate() const;
  void SetHistoryFromDate(TDateTime aValue);
  TDateTime HistoryToDate() const;
  void SetHistoryToDate(TDateTime aValue);
  int HistoryNumberOfMonths() const;
  void SetHistoryNumberOfMonths(int aValue);

  bool ExportEvents() const;
  void SetExportEvents(bool aValue);
  QString EventsExportMethod() const;
  bool SetEventsExportMethod(const QString &aValue);
  TDateTime EventsFromDate() const;
  void SetEventsFromDate(TDateTime aValue);
  TDateTime EventsToDate() const;
  void SetEventsToDate(TDateTime aValue);
  int EventsNumberOfMonths() const;
  void SetEventsNumberOfMonths(int aValue);

  QString DBName() const;
  void SetDBName(const QString &aValue);

  bool GetPersonProperty(const QString &aTabKey, const QString &aPropKey) const;
  bool GetCompanyProperty(const QString &aTabKey, const QString &aPropKey) const;
  bool GetOppProperty(const QString &aTabKey, const QString &aPropKey) const;
  void SetPersonProperty(const QString &aTabKey, const QString &aPropKey, bool aValue);
  void SetCompanyProperty(const QString &aTabKey, const QString &aPropKey, bool aValue);
  void SetOppProperty(const QString &aTabKey, const QString &aPropKey, bool aValue);

  // Whether aTempRdr's choices differ from the built-in defaults; the known
  // pairs are this object's.
  bool ExportSelectionDiffersFromDefaultValues(const TQVExportTemplateRdr &aTempRdr) const;
  // Whether the selection aTempRdr differs from this stored template.
  bool ExportSelectionDiffersFromIni(const TQVExportTemplateRdr &aTempRdr) const;

  static TDateTime DefaultFromDate();
  static TDateTime DefaultToDate();

  const QString &LastError() const { return fLastError; }

  static const QString MethodToFrom;
  static const QString MethodFrom;

private:
  bool readBool(const QString &aSection, const QString &aKey, bool aDefault) const;
  void writeBool(const QString &aSection, const QString &aKey, bool aValue);
  int readInt(const QString &aSection, const QString &aKey, int aDefault) const;
  void writeInt(const QString &aSection, const QString &aKey, int aValue);
  TDateTime readDate(const QString &aSection, const QString &aKey, TDateTime aDefault) const;
  void writeDate(const QString &aSection, const QString &aKey, TDateTime aValue);
  bool setExportMethod(const QString &aSection, const QString &aValue, const QString &aSetterName);
  void setProperty(const QString &aSection, const QString &aTabKey, const QString &aPropKey, bool aValue);
  bool anyPropertyDiffers(const TQVExportTemplateRdr &aOther, bool aAgainstDefaults) const;

  const TDblStrList *fPersonProperties;
  const TDblStrList *fCompanyProperties;
  const TDblStrList *fOppProperties;
  QString fOpenDatabaseName;
  QString fLastError;
};

// The list of named templates in the settings: one string value per
// template under "ExportTemplates", named after the template and holding
// the path of its file.
class TQVExportRegRdr : public TVZRegistry
{
public:
  TQVExportRegRdr();

  // The known templates (names; paths), read afresh.
  TDblStrList *GetTemplatesFromReg();
  // False, and nothing written, when the template's name is listed already
  // (without case) or is "Default Template".
  bool AddTemplatesToReg(const QString &aFullNamePath);
  void DeleteTemplatesFromReg(const QString &aFullNamePath);
  static QString FileNameWithoutExt(const QString &aFileName);

  TDblStrList templateslist;
  TDblStrList templatesTemp;

  static const QString DefaultTemplateName;
};

namespace QVExportTemplates {
// The folder the named templates are kept in (made when missing), with a
// trailing separator.
QString TemplateFolder();
// The file of a template name in that folder.
QString TemplatePath(const QString &aName);
// Empty when aName can name a template file; else the reason. A name
// becomes a file name, so separators, "..", control characters and names
// the file system reserves are refused.
QString CheckTemplateName(const QString &aName);
} // namespace QVExportTemplates
