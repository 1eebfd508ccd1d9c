#pragma once

#include "QVItem.h"

#include <QString>

// A folder of e-mail templates (one QV_ETFOLDERS row). Its owner key is the
// parent folder. The folder keys of folders and templates are values of
// their own rows: a key set on the record is written as it is, also while
// the program runs without collaboration (when OwnerDBKey ignores it).
class TQVETFolder : public TQVItem
{
public:
  // The parent folder: the one set on the folder, else its owner's.
  int ParentKey() const { return fOwnerDBKey != -1 ? fOwnerDBKey : OwnerDBKey(); }

  bool DeleteFromDB(TQVQuery *aDS) override;
  QString MakeSQL(TQVQuery *aDS) override;
  void TextColumns(TQVTextColumns &aColumns) override;
};

// A reusable e-mail text (one QV_EMAILTEMPLATE row) inside the folder given
// by its owner key.
class TQVEmailTemplate : public TQVItem
{
public:
  // The folder: the one set on the template, else its owner's.
  int FolderKey() const { return fOwnerDBKey != -1 ? fOwnerDBKey : OwnerDBKey(); }
  const QString &Creator() const { return fCreator; }
  void SetCreator(const QString &aValue) { Change(fCreator, aValue); }
  // Set by the server when the row is inserted; the record never writes it.
  TDateTime CreationDate() const { return fCreationDate; }
  void SetCreationDate(TDateTime aValue) { Change(fCreationDate, aValue); }
  const QString &Subject() const { return fSubject; }
  void SetSubject(const QString &aValue) { Change(fSubject, aValue); }
  const QString &Headers() const { return fHeaders; }
  void SetHeaders(const QString &aValue) { Change(fHeaders, aValue); }
  const QString &PlainText() const { return fPlainText; }
  void SetPlainText(const QString &aValue) { Change(fPlainText, aValue); }
  bool PrivateFlag() const { return fPrivate; }
  void SetPrivateFlag(bool aValue) { Change(fPrivate, aValue); }
  bool Active() const { return fActive; }
  void SetActive(bool aValue) { Change(fActive, aValue); }

  bool DeleteFromDB(TQVQuery *aDS) override;
  void Assign(const TQVItem &aItem) override;
  QString MakeSQL(TQVQuery *aDS) override;
  void TextColumns(TQVTextColumns &aColumns) override;

private:
  QString fCreator;
  TDateTime fCreationDate = 0;
  QString fSubject;
  QString fHeaders;
  QString fPlainText;
  bool fPrivate = false;
  bool fActive = true;
};

class TQVETFolderList : public TQVList
{
  QV_TYPED_LIST_ACCESSORS(TQVETFolder, GetTQVETFolder)

public:
  explicit TQVETFolderList(TQVItem *aParent = nullptr, TQVItemClass aItemClassRef = QVItemClass<TQVETFolder>())
      : TQVList(aParent, aItemClassRef)
  {
  }

  // Saves like every list but leaves each folder's parent key as it is:
  // the list is not the folders' owner.
  bool SaveToDB(TQVQuery *aDS) override;

  TQVETFolder *ETFolderByKey(int aKey) const { return static_cast<TQVETFolder *>(ItemByKey(aKey)); }
  TQVETFolder *ETFolderByGuid(const QString &aGUID) const { return static_cast<TQVETFolder *>(ItemByGUID(aGUID)); }
};

class TQVEmailTemplateList : public TQVList
{
  QV_TYPED_LIST_ACCESSORS(TQVEmailTemplate, GetTQVEmailTemplate)

public:
  explicit TQVEmailTemplateList(TQVItem *aParent = nullptr,
                                TQVItemClass aItemClassRef = QVItemClass<TQVEmailTemplate>())
      : TQVList(aParent, aItemClassRef)
  {
  }

  // Saves like every list but leaves each template's folder key as it is:
  // the list is not the templates' owner.
  bool SaveToDB(TQVQuery *aDS) override;

  TQVEmailTemplate *EmailTemplateByKey(int aKey) const { return static_cast<TQVEmailTemplate *>(ItemByKey(aKey)); }
  TQVEmailTemplate *EmailTemplateByGuid(const QString &aGUID) const
  {
    return static_cast<TQVEmailTemplate *>(ItemByGUID(aGUID));
  }
};
