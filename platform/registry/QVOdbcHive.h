#pragma once

#include "QVRegistryHive.h"

// HKEY_LOCAL_MACHINE as far as the system reads it: the key
// "SOFTWARE\ODBC\ODBC.INI" with one subkey per system data source of the
// ODBC driver manager, its "Driver" value naming the driver. Callers list
// the subkeys as the data sources, so no other subkey stands beside them.
// Read only; built afresh on each read.
class TQVOdbcHive : public IQVRegistryHive
{
public:
  bool Read(const std::function<void(const TQVRegKey &)> &aWork) override;
  bool Change(const std::function<bool(TQVRegKey &)> &aWork) override;
  bool IsReadOnly() const override { return true; }
  QString LastError() const override { return fError; }

  // The tree for the given data sources (name, driver description).
  static TQVRegKey TreeOf(const QList<QPair<QString, QString>> &aSources);

private:
  QString fError;
};
