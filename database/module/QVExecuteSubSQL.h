#pragma once

#include "QVDBAccess.h"
#include "VZUtils.h"

#include <QCoreApplication>
#include <QString>
#include <memory>

// Runs a contact's e-mail query at once and keeps its result. A failed
// query is shown to the user; Success then stays false and the readers
// give nothing.
class TExecuteSubEmailSQL
{
  Q_DECLARE_TR_FUNCTIONS(TExecuteSubEmailSQL)

public:
  TExecuteSubEmailSQL(TQVADOConnection *aADOCon, int aNAKey);

  // Clears the list and adds description and address of every e-mail of
  // the contact whose address is not empty.
  void GetEmailAddresses(TDblStrList &aList);

  TQVDBAction *Action() const { return fAction.get(); }
  bool Success = false;

private:
  TQVADOConnection *fADOCon;
  TADOProviderType fProviderType = ptUnknownProvider;
  int fNAKey;
  std::unique_ptr<TQVDBAction> fAction;
};

// Runs a contact's primary e-mail query at once; the readers give the
// first row's address and description, empty when the query failed.
class TExecuteSubPrimEmailSQL
{
  Q_DECLARE_TR_FUNCTIONS(TExecuteSubPrimEmailSQL)

public:
  TExecuteSubPrimEmailSQL(TQVADOConnection *aADOCon, int aNAKey);

  QString GetPrimEmail() const;
  QString GetPrimEmailDesc() const;

  TQVDBAction *Action() const { return fAction.get(); }
  bool Success = false;

private:
  QString field(const char *aName) const;

  TQVADOConnection *fADOCon;
  TADOProviderType fProviderType = ptUnknownProvider;
  int fNAKey;
  std::unique_ptr<TQVDBAction> fAction;
};
